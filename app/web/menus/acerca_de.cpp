// SPDX-License-Identifier: MIT
#include "acerca_de.h"

#include "core/json_preferences_store.h"
#include "core/services.h"
#include "web/browser/browser_component.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QSysInfo>

// Collects the program's details once, at construction, and keeps them as strings, so the getters
// and the copied text agree for the object's whole life.
AcercaDe::AcercaDe(QObject *parent)
    : QObject(parent)
    , m_preferencias(QDir::toNativeSeparators(JsonPreferencesStore::defaultFolder()))
    , m_perfil(QDir::toNativeSeparators(BrowserComponent::storageFolder()))
{
    // Without package information the version and build stay empty, and the text is still built.
    if (const PackageInfo *paquete = Services::packageInfo()) {
        m_version = paquete->version();
        m_compilacion = paquete->buildNumber();
    }
}

QString AcercaDe::detalles() const
{
    // One arg() call fills all six places in a single pass, so a "%1" inside a folder name is left
    // alone.
    return QStringLiteral("Vecinara %1 (build %2)\nLicence: %3\nPreferences: %4\n"
                          "Browser profile: %5\nSystem: %6\n")
        .arg(m_version, m_compilacion, licencia(), m_preferencias, m_perfil,
            QSysInfo::prettyProductName());
}

void AcercaDe::copiarDetalles() const
{
    QGuiApplication::clipboard()->setText(detalles());
}
