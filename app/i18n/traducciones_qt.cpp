// SPDX-License-Identifier: MIT
#include "traducciones_qt.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>

TraduccionesQt::~TraduccionesQt()
{
    quitar();
}

QStringList TraduccionesQt::catalogos()
{
    return { QStringLiteral("qtbase"), QStringLiteral("qtdeclarative"),
        QStringLiteral("qtwebengine") };
}

void TraduccionesQt::aplicar(const QString &idioma)
{
    // m_idioma starts empty, so the first call with a real code goes on to load.
    if (idioma == m_idioma)
        return;
    quitar();
    // Set before loading, so a language without catalogues is not tried again until another one
    // has been applied.
    m_idioma = idioma;
    if (idioma == QLatin1String("en"))
        return;
    // Found where the running Qt keeps them, so an installed program finds its system's Qt.
    const QString carpeta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QLocale locale(idioma);
    for (const QString &catalogo : catalogos()) {
        // The application keeps only a raw pointer, so an installed translator must live on in
        // m_traductores. One that fails to load or install is destroyed at the end of its turn.
        auto traductor = std::make_unique<QTranslator>();
        if (traductor->load(locale, catalogo, QStringLiteral("_"), carpeta)
            && QCoreApplication::installTranslator(traductor.get()))
            m_traductores.push_back(std::move(traductor));
    }
}

QStringList TraduccionesQt::cargados() const
{
    QStringList r;
    for (const auto &t : m_traductores)
        r << QFileInfo(t->filePath()).fileName();
    return r;
}

void TraduccionesQt::quitar()
{
    // Taken out of the application first, while the pointers are still valid; clear() then
    // destroys them.
    for (const auto &t : m_traductores)
        QCoreApplication::removeTranslator(t.get());
    m_traductores.clear();
}
