// SPDX-License-Identifier: MIT
#include "main.h"

#include "core/build_settings.h"
#include "core/services.h"
#include "i18n/traducciones_provider.h"
#include "root/my_app.h"

#include <QFile>
#include <QLocale>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QTimer>

namespace {

QtMessageHandler g_previousHandler = nullptr;

// Debug prints (qDebug, console.log) are discarded for the whole run; warnings still pass.
void discardDebug(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// End-to-end tests have the QML engine collect its garbage every moment, with a line in the file
// VECINARA_PRUEBA_RECOLECCION names for each collection, so that what the engine owns (a page's
// requests among it) is seen to live through collections. Only a program run from its build
// folder heeds it.
void recolectarParaPruebas(QQmlEngine *engine)
{
    const QString registro = qEnvironmentVariable("VECINARA_PRUEBA_RECOLECCION");
    if (!engine || registro.isEmpty() || !BuildSettings::enCarpetaDeCompilacion())
        return;
    auto *temporizador = new QTimer(engine);
    temporizador->setInterval(200);
    QObject::connect(temporizador, &QTimer::timeout, engine, [engine, registro] {
        engine->collectGarbage();
        QFile archivo(registro);
        if (archivo.open(QIODevice::WriteOnly | QIODevice::Append))
            archivo.write("gc\n");
    });
    temporizador->start();
}

} // namespace

MyApp *appMain(QQmlEngine *engine)
{
    static bool silenced = false;
    if (!silenced) {
        silenced = true;
        g_previousHandler = qInstallMessageHandler(discardDebug);
    }
    // Qt Quick gathers small images into one texture atlas sized for the screen (2048 by 1024
    // pixels or more: 8 MB of texture memory and up) as soon as the first is shown; the
    // program's few icons fit in a 512-pixel one. Sizes the user has set still win.
    if (!qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH")
        && !qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT")) {
        qputenv("QSG_ATLAS_WIDTH", "512");
        qputenv("QSG_ATLAS_HEIGHT", "512");
    }
    // Platform services first, each on its own; a failed one is reported and skipped.
    Services::registerPlatformServices();
    // Qt carries the date-formatting data of every locale inside QtCore: touching the system
    // locale loads it now rather than in the middle of the first frame.
    (void)QLocale::system().monthName(1);
    recolectarParaPruebas(engine);
    return new MyApp(TraduccionesProvider::idiomaInicial(), engine);
}
