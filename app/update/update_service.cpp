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

const QString kInstaladorInvalido = QStringLiteral("El instalador descargado no es válido");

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

namespace {

std::optional<QByteArray> &claveInicial()
{
    static std::optional<QByteArray> clave;
    return clave;
}

} // namespace

void UpdateService::setClaveInicial(std::optional<QByteArray> key)
{
    claveInicial() = std::move(key);
}

UpdateService::UpdateService(QObject *parent)
    : UpdateService(std::make_unique<NetworkUpdateHttpClient>(), parent)
{
}

UpdateService::UpdateService(std::unique_ptr<UpdateHttpClient> client, QObject *parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_updatePublicKey(claveInicial().value_or(BuildSettings::updatePublicKey()))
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
    ComprobacionManifiesto::comprobar(*m_client, this, m_manifestLimitMs, m_updatePublicKey,
        [done, respetarEleccion](CheckResult resultado) {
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

bool UpdateService::puedeInstalar() const
{
    return !m_updatePublicKey.isEmpty();
}

void UpdateService::descargar(const UpdateInfo &info, Progress onProgress, DownloadDone done)
{
    m_cancelado = false;
    m_verificado.clear();
    const int intento = ++m_intento;
    if (m_destino && !m_instalando)
        CarpetaInstalador::retirar(*m_destino);
    m_destino.reset();
    // Before a byte is requested: a program without a key trusts no update, and a release
    // whose signed statement does not hold (relabelled, replaced, unsigned) is not fetched.
    if (const std::exception_ptr rechazo = rechazarPublicacion(info)) {
        QTimer::singleShot(0, this, [done, rechazo] { done({}, rechazo); });
        return;
    }
    const std::optional<QString> esperado = info.sha256();
    const std::optional<qint64> tamano = info.size();
    const QString nombre = info.nombreFichero();
    m_cancelar = DescargaInstalador::descargar(*m_client, this, info, m_idleLimitMs, m_downloadCap,
        std::move(onProgress),
        [this, esperado, tamano, nombre, done, intento](const QString &fichero,
            const CarpetaInstalador::Destino &destino, std::exception_ptr fallo) {
            m_cancelar = nullptr;
            if (fallo) {
                if (!m_cancelado)
                    qCWarning(lcActualizacion).noquote()
                        << "the update's download failed:" << motivo(fallo);
                return done({}, fallo);
            }
            m_destino = destino;
            // The installer that is started is the copy the check writes as it reads.
            const QString copia = destino.carpeta + QLatin1Char('/') + nombre;
            DigestInstalador::verificar(this, fichero, esperado, tamano, copia, destino.propia,
                [this, done, intento](const QString &verificado, std::exception_ptr f) {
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
                    m_verificado = f ? QString() : verificado;
                    done(m_verificado, f);
                });
        });
}

std::exception_ptr UpdateService::rechazarPublicacion(const UpdateInfo &info) const
{
    if (!puedeInstalar()) {
        qCWarning(lcActualizacion) << "this build has no update key: it installs no update";
        return otroFallo(QStringLiteral("This build has no update key"));
    }
    switch (FirmaInstalador::comprobarPublicacion(info, m_updatePublicKey)) {
    case FirmaInstalador::Veredicto::Valida:
        return nullptr;
    case FirmaInstalador::Veredicto::Invalida:
        qCWarning(lcActualizacion).noquote()
            << QStringLiteral("the release of build %1 for %2 was refused: %3")
                   .arg(info.build())
                   .arg(info.platform(),
                       !info.releaseSignature() ? QStringLiteral("it has no signature")
                           : !info.declaracion()
                           ? QStringLiteral("it has no size or digest to sign")
                           : QStringLiteral("its signature is not the publisher's for these "
                                            "build, size, platform and digest"));
        return std::make_exception_ptr(UpdateException(kInstaladorInvalido));
    case FirmaInstalador::Veredicto::SinComprobar:
        break;
    }
    qCWarning(lcActualizacion) << "the release's signature could not be checked";
    return otroFallo(QStringLiteral("Cannot check the release's signature"));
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
    // Only what this service verified, and only in a build that checks signatures.
    if (!puedeInstalar() || file.isEmpty() || file != m_verificado) {
        QTimer::singleShot(0, this,
            [done] { done(otroFallo(QStringLiteral("Not an installer this program verified"))); });
        return;
    }
    m_verificado.clear();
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
