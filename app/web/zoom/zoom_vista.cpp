// SPDX-License-Identifier: MIT
#include "zoom_vista.h"

#include "core/preferences_store.h"
#include "core/services.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

// Holds a view's zoom level and keeps it per host as one JSON object in the preferences. Showing a
// page loads its host's level, while the keys and the wheel go through cambiar, which updates the
// level, stores it and announces the user's action. Levels come from one ascending list of steps,
// with 100 as the default that is never written.
Q_LOGGING_CATEGORY(lcZoom, "vecinara.web")

namespace {

// One entry per host whose level is not 100, as a JSON object of host to percent.
const QString kClave = QStringLiteral("zoom_por_host");

QJsonObject niveles(const PreferencesStore *prefs)
{
    if (!prefs)
        return {};
    const PrefRead<QString> guardado = prefs->text(kClave);
    if (!guardado.present())
        return {};
    // Text that is not a JSON object gives an empty one here, so every host then reads as 100.
    return QJsonDocument::fromJson(guardado.value.toUtf8()).object();
}

} // namespace

ZoomVista::ZoomVista(QObject *parent)
    : QObject(parent)
{
}

const QList<int> &ZoomVista::pasos()
{
    static const QList<int> lista { 50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300 };
    return lista;
}

int ZoomVista::siguiente(int nivel)
{
    for (int paso : pasos()) {
        // Strictly greater, so a level between steps works too: 100 and 105 both give 110, and 300
        // finds nothing and stays 300.
        if (paso > nivel)
            return paso;
    }
    return pasos().last();
}

int ZoomVista::anterior(int nivel)
{
    for (auto it = pasos().crbegin(); it != pasos().crend(); ++it) {
        if (*it < nivel)
            return *it;
    }
    return pasos().first();
}

int ZoomVista::nivelGuardado(const PreferencesStore *prefs, const QString &host)
{
    if (host.isEmpty())
        return 100;
    const QJsonValue valor = niveles(prefs).value(host.toLower());
    const int nivel = valor.isDouble() ? valor.toInt() : 100;
    // A level edited by hand outside the steps would leave the keys no step to start from.
    return pasos().contains(nivel) ? nivel : 100;
}

bool ZoomVista::guardar(PreferencesStore *prefs, const QString &host, int nivel)
{
    if (!prefs || host.isEmpty())
        return false;
    // The whole object is read, edited and written back, so the entries of other hosts survive.
    QJsonObject todos = niveles(prefs);
    if (nivel == 100)
        todos.remove(host.toLower());
    else
        todos.insert(host.toLower(), nivel);
    return prefs->setText(
        kClave, QString::fromUtf8(QJsonDocument(todos).toJson(QJsonDocument::Compact)));
}

void ZoomVista::mostrar(const QUrl &url)
{
    // Set before the early return: cambiar stores under this host, even when both pages share a
    // level.
    m_host = url.host();
    const int nivel = nivelGuardado(Services::preferences(), m_host);
    if (nivel == m_nivel)
        return;
    m_nivel = nivel;
    Q_EMIT nivelChanged();
}

void ZoomVista::acercar()
{
    cambiar(siguiente(m_nivel));
}

void ZoomVista::alejar()
{
    cambiar(anterior(m_nivel));
}

void ZoomVista::restablecer()
{
    cambiar(100);
}

void ZoomVista::rueda(int delta)
{
    constexpr int kMuesca = 120;
    // A turn the other way starts again from nothing.
    if ((m_rueda > 0 && delta < 0) || (m_rueda < 0 && delta > 0))
        m_rueda = 0;
    m_rueda += delta;
    // What is left under a notch waits for the next turn: three turns of 50 make 150, which is one
    // step with 30 kept.
    for (; m_rueda >= kMuesca; m_rueda -= kMuesca)
        acercar();
    for (; m_rueda <= -kMuesca; m_rueda += kMuesca)
        alejar();
}

void ZoomVista::cambiar(int nivel)
{
    // The indicator shows the level even at an end, where nothing changes.
    if (nivel != m_nivel) {
        m_nivel = nivel;
        Q_EMIT nivelChanged();
        if (!m_host.isEmpty() && !guardar(Services::preferences(), m_host, nivel))
            qCWarning(lcZoom) << "The page's zoom level could not be stored";
    }
    Q_EMIT cambiadoPorUsuario();
}
