// SPDX-License-Identifier: MIT
// The browser's QML module. Its types are registered by the generated registration function;
// the plugin adds the browser's services when an engine first imports the module.
#include "web/web_services.h"

#include <QQmlEngineExtensionPlugin>

#include <mutex>

void qml_register_types_Vecinara_Web();

class VecinaraWebPlugin : public QQmlEngineExtensionPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlEngineExtensionInterface_iid)

public:
    explicit VecinaraWebPlugin(QObject *parent = nullptr)
        : QQmlEngineExtensionPlugin(parent)
    {
        // Keeps the registration function linked in the static build of the module.
        volatile auto registration = &qml_register_types_Vecinara_Web;
        Q_UNUSED(registration)
    }

    void initializeEngine(QQmlEngine *, const char *) override
    {
        static std::once_flag registered;
        std::call_once(registered, [] {
            QTextStream out(stdout);
            Services::registerWebServices(out);
        });
    }
};

#include "web_plugin.moc"
