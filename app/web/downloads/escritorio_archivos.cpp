// SPDX-License-Identifier: MIT
#include "escritorio_archivos.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

// Hands the user's files to the desktop. Opening goes straight through QDesktopServices, while
// showing a file asks the file manager over D-Bus on Linux and otherwise opens the containing
// folder. The implementation stays in the unnamed namespace, and the factory at the end gives it
// out as the EscritorioArchivos interface.
VECINARA_SERVICE_SLOT(EscritorioArchivos)

namespace {

class EscritorioDelSistema final : public EscritorioArchivos {
public:
    bool abrir(const QString &ruta) override
    {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(ruta));
    }

    void mostrarEnCarpeta(const QString &ruta) override
    {
        const QString carpeta = QFileInfo(ruta).absolutePath();
#ifdef Q_OS_LINUX
        // The freedesktop file manager interface selects the file; without a file manager on
        // the session bus (or when it fails) the folder is opened instead.
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected()) {
            QDBusMessage llamada
                = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                    QStringLiteral("/org/freedesktop/FileManager1"),
                    QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
            // ShowItems expects a list of URIs rather than paths, then a startup id.
            llamada << QStringList { QUrl::fromLocalFile(ruta).toString() } << QString();
            // Asynchronous, so the caller does not wait for the file manager; 5000 ms without a
            // reply counts as an error. The watcher has no parent and must delete itself when
            // finished.
            auto *espera = new QDBusPendingCallWatcher(bus.asyncCall(llamada, 5000));
            // The folder is captured by copy because the reply arrives after this method has
            // returned.
            QObject::connect(espera, &QDBusPendingCallWatcher::finished, espera,
                [carpeta](QDBusPendingCallWatcher *w) {
                    if (w->isError())
                        QDesktopServices::openUrl(QUrl::fromLocalFile(carpeta));
                    w->deleteLater();
                });
            return;
        }
#endif
        QDesktopServices::openUrl(QUrl::fromLocalFile(carpeta));
    }
};

} // namespace

std::unique_ptr<EscritorioArchivos> Services::makeEscritorioArchivos()
{
    return std::make_unique<EscritorioDelSistema>();
}
