// SPDX-License-Identifier: MIT
#include "update_service.h"

#include "core/services.h"
#include "installer_digest.h"
#include "installer_download.h"
#include "installer_launch.h"
#include "manifest_check.h"
#include "update_http_client.h"
#include "update_rules.h"

#include <QNetworkReply>
#include <QTimer>

static_assert(UpdateService::kSnoozeMs == ReglasActualizacion::kPosponerMs);

UpdateService::UpdateService(QObject *parent)
    : UpdateService(std::make_unique<NetworkUpdateHttpClient>(), parent)
{
}

UpdateService::UpdateService(std::unique_ptr<UpdateHttpClient> client, QObject *parent)
    : QObject(parent)
    , m_client(std::move(client))
{
}

UpdateService::~UpdateService()
{
    // Replies are children of this object and must go before the client that made them.
    qDeleteAll(findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly));
}

void UpdateService::check(CheckDone done)
{
    comprobar(true, std::move(done));
}

void UpdateService::checkNow(CheckDone done)
{
    comprobar(false, std::move(done));
}

void UpdateService::comprobar(bool respetarEleccion, CheckDone done)
{
    try {
        // A snooze in force hides even a mandatory release, and costs no request.
        const PreferencesStore *prefs = Services::preferences();
        if (respetarEleccion && (!prefs || ReglasActualizacion::pospuesta(*prefs))) {
            QTimer::singleShot(0, this, [done] { done({}); });
            return;
        }
    } catch (...) {
        QTimer::singleShot(0, this, [done] { done({}); });
        return;
    }
    ComprobacionManifiesto::comprobar(
        *m_client, this, m_manifestLimitMs, [done, respetarEleccion](CheckResult resultado) {
            try {
                const PreferencesStore *prefs = Services::preferences();
                if (respetarEleccion && resultado.nueva
                    && (!prefs || ReglasActualizacion::omitida(*prefs, *resultado.nueva)))
                    resultado.nueva.reset();
            } catch (...) {
                resultado.nueva.reset();
            }
            done(std::move(resultado));
        });
}

bool UpdateService::posponer()
{
    return ReglasActualizacion::posponer();
}

bool UpdateService::omitir(const UpdateInfo &info)
{
    return ReglasActualizacion::omitir(info);
}

void UpdateService::descargar(const UpdateInfo &info, Progress onProgress, DownloadDone done)
{
    const std::optional<QString> esperado = info.sha256();
    DescargaInstalador::descargar(*m_client, this, info, m_idleLimitMs, std::move(onProgress),
        [this, esperado, done](const QString &fichero, const CarpetaInstalador::Destino &destino,
            std::exception_ptr fallo) {
            if (fallo)
                return done({}, fallo);
            DigestInstalador::verificar(
                this, fichero, esperado, [fichero, destino, done](std::exception_ptr f) {
                    // An installer that cannot be verified is never kept, nor its own folder.
                    if (f)
                        CarpetaInstalador::retirar(destino);
                    done(f ? QString() : fichero, f);
                });
        });
}

bool UpdateService::instalar(const QString &file)
{
    return InicioInstalador::iniciar(file);
}
