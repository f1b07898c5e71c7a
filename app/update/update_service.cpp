// SPDX-License-Identifier: MIT
#include "update_service.h"

#include "core/build_settings.h"
#include "core/services.h"
#include "installer_digest.h"
#include "installer_download.h"
#include "installer_launch.h"
#include "installer_signature.h"
#include "manifest_check.h"
#include "update_exception.h"
#include "update_http_client.h"
#include "update_log.h"
#include "update_rules.h"

#include <QNetworkReply>
#include <QTimer>

namespace {

// What a failure of the update says, for the support log.
QString motivo(const std::exception_ptr &fallo)
{
    try {
        std::rethrow_exception(fallo);
    } catch (const UpdateException &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

} // namespace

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
    // Replies are children of this object and must go before the client that made them; a
    // download in flight takes its folder with it.
    qDeleteAll(findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly));
    // A package being installed is still read by its installer; the next start sweeps it.
    if (m_destino && !m_instalando)
        CarpetaInstalador::retirar(*m_destino);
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
        PreferencesStore *prefs = Services::preferences();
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
                PreferencesStore *prefs = Services::preferences();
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
    const std::optional<QString> firma = info.signature();
    m_cancelado = false;
    const int intento = ++m_intento;
    if (m_destino && !m_instalando)
        CarpetaInstalador::retirar(*m_destino);
    m_destino.reset();
    m_cancelar = DescargaInstalador::descargar(*m_client, this, info, m_idleLimitMs, m_downloadCap,
        std::move(onProgress),
        [this, esperado, firma, done, intento](const QString &fichero,
            const CarpetaInstalador::Destino &destino, std::exception_ptr fallo) {
            m_cancelar = nullptr;
            if (fallo) {
                if (!m_cancelado)
                    qCWarning(lcActualizacion).noquote()
                        << "the update's download failed:" << motivo(fallo);
                return done({}, fallo);
            }
            m_destino = destino;
            const auto terminar = [this, fichero, done, intento](std::exception_ptr f) {
                // A cancelled attempt that a newer one has followed: its folder is gone.
                if (intento != m_intento)
                    return;
                // An installer that cannot be verified is never kept, nor its own folder.
                if (!f && m_cancelado)
                    f = otroFallo(QStringLiteral("The download was cancelled"));
                if (f && !m_cancelado)
                    qCWarning(lcActualizacion).noquote()
                        << "the downloaded update was refused:" << motivo(f);
                if (f && m_destino) {
                    CarpetaInstalador::retirar(*m_destino);
                    m_destino.reset();
                }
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

void UpdateService::cancelarDescarga()
{
    m_cancelado = true;
    if (const std::function<void()> cancelar = std::exchange(m_cancelar, nullptr))
        cancelar();
    // Being verified: the file goes now, and the verification ends as cancelled.
    if (m_destino && !m_instalando) {
        CarpetaInstalador::retirar(*m_destino);
        m_destino.reset();
    }
}

void UpdateService::instalar(const QString &file, InstallDone done)
{
    m_instalando = true;
    const bool paquete = UpdateInfo::esNombreDePaquete(file);
    InicioInstalador::iniciar(file, this, [this, paquete, done](std::exception_ptr fallo) {
        m_instalando = false;
        // A started program runs from its folder; an installed package needs it no more.
        if ((fallo || paquete) && m_destino)
            CarpetaInstalador::retirar(*m_destino);
        m_destino.reset();
        done(fallo);
    });
}
