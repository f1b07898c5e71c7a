// SPDX-License-Identifier: MIT
#include "update_service.h"

#include "core/build_settings.h"
#include "core/services.h"
#include "installer_digest.h"
#include "installer_download.h"
#include "installer_launch.h"
#include "installer_signature.h"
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
    , m_updatePublicKey(BuildSettings::updatePublicKey())
{
}

UpdateService::~UpdateService()
{
    // Replies are children of this object and must go before the client that made them.
    qDeleteAll(findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly));
}

void UpdateService::check(CheckDone done)
{
    try {
        // A snooze in force hides even a mandatory release, and costs no request.
        const PreferencesStore *prefs = Services::preferences();
        if (!prefs || ReglasActualizacion::pospuesta(*prefs)) {
            QTimer::singleShot(0, this, [done] { done({}); });
            return;
        }
    } catch (...) {
        QTimer::singleShot(0, this, [done] { done({}); });
        return;
    }
    ComprobacionManifiesto::comprobar(
        *m_client, this, m_manifestLimitMs, [done](CheckResult resultado) {
            try {
                const PreferencesStore *prefs = Services::preferences();
                if (resultado.nueva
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
    const std::optional<QString> firma = info.signature();
    DescargaInstalador::descargar(*m_client, this, info, m_idleLimitMs, std::move(onProgress),
        [this, esperado, firma, done](const QString &fichero,
            const CarpetaInstalador::Destino &destino, std::exception_ptr fallo) {
            if (fallo)
                return done({}, fallo);
            // An installer that cannot be verified is never kept, nor its own folder.
            const auto terminar = [fichero, destino, done](std::exception_ptr f) {
                if (f)
                    CarpetaInstalador::retirar(destino);
                done(f ? QString() : fichero, f);
            };
            DigestInstalador::verificar(
                this, fichero, esperado, [this, fichero, firma, terminar](std::exception_ptr f) {
                    if (f)
                        return terminar(f);
                    FirmaInstalador::verificar(this, fichero, firma, m_updatePublicKey, terminar);
                });
        });
}

bool UpdateService::instalar(const QString &file)
{
    return InicioInstalador::iniciar(file);
}
