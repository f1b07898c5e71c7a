// SPDX-License-Identifier: MIT
#include "update_dialog.h"

#include "core/fuente_red.h"
#include "i18n/traducciones_provider.h"
#include "update_exception.h"
#include "update_service.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

UpdateDialogController::Terminador &terminador()
{
    static UpdateDialogController::Terminador t = [](int status) { QCoreApplication::exit(status); };
    return t;
}

// The installer runs on; the program leaves it the field shortly after starting it.
constexpr int kEsperaSalidaMs = 1000;

} // namespace

UpdateDialogController::UpdateDialogController(UpdateInfo info, UpdateService *service,
                                               TraduccionesProvider *traducciones, QObject *parent)
    : QObject(parent)
    , m_info(std::move(info))
    , m_service(service)
    , m_traducciones(traducciones)
{
}

void UpdateDialogController::setTerminador(Terminador t)
{
    terminador() = std::move(t);
}

QString UpdateDialogController::notasPara(const QString &idioma) const
{
    return m_info.notasPara(idioma).value_or(QString());
}

void UpdateDialogController::omitir()
{
    m_service->omitir(m_info);
    if (m_abierto)
        Q_EMIT cerrar();
}

void UpdateDialogController::posponer()
{
    m_service->posponer();
    if (m_abierto)
        Q_EMIT cerrar();
}

void UpdateDialogController::descargarEInstalar()
{
    if (m_descargando)
        return;
    m_descargando = true;
    m_progreso.reset();
    m_error.clear();
    Q_EMIT estadoChanged();
    Q_EMIT progresoChanged();

    QPointer<UpdateDialogController> self(this);
    m_service->descargar(
        m_info,
        [self](std::optional<double> progreso) {
            if (!self || !self->m_abierto)
                return;
            self->m_progreso = progreso;
            Q_EMIT self->progresoChanged();
        },
        [self](const QString &file, std::exception_ptr failure) {
            if (!self)
                return;
            if (failure)
                return self->fallo(failure);
            bool iniciado = false;
            try {
                iniciado = self->m_service->instalar(file);
            } catch (...) {
                return self->fallo(std::current_exception());
            }
            if (!self->m_abierto)
                return;
            Q_EMIT self->cerrar();
            if (iniciado)
                QTimer::singleShot(kEsperaSalidaMs, QCoreApplication::instance(), [] { terminador()(0); });
        });
}

void UpdateDialogController::fallo(std::exception_ptr failure)
{
    if (!m_abierto)
        return;
    QString mensaje;
    try {
        std::rethrow_exception(failure);
    } catch (const UpdateException &e) {
        mensaje = e.message();
    } catch (...) {
        // Chosen now, in the language of this moment.
        const QVariantMap textos = m_traducciones ? m_traducciones->translations() : QVariantMap();
        const auto it = textos.constFind(QStringLiteral("actualizacion_error"));
        mensaje = it != textos.cend() ? it->toString() : QStringLiteral("Error");
    }
    m_descargando = false;
    m_error = mensaje;
    Q_EMIT estadoChanged();
}

ComprobadorActualizaciones::ComprobadorActualizaciones(QObject *parent)
    : QObject(parent)
    , m_limiteManifiestoMs(UpdateService::kManifestLimitMs)
{
}

void ComprobadorActualizaciones::setTraducciones(TraduccionesProvider *traducciones)
{
    if (m_traducciones == traducciones)
        return;
    m_traducciones = traducciones;
    Q_EMIT traduccionesChanged();
}

void ComprobadorActualizaciones::setLimiteManifiestoMs(int ms)
{
    if (m_limiteManifiestoMs == ms)
        return;
    m_limiteManifiestoMs = ms;
    Q_EMIT limiteManifiestoMsChanged();
}

void ComprobadorActualizaciones::comprobarActualizaciones()
{
    if (m_comprobado)
        return;
    m_comprobado = true;
    comprobar(false);
}

void ComprobadorActualizaciones::comprobar(bool ultima)
{
    setComprobando(true);
    // The service is a child of this object: when the screen goes, a late answer goes with it.
    auto *service = new UpdateService(this);
    service->setManifestLimit(m_limiteManifiestoMs);
    service->check([this, service, ultima](UpdateService::CheckResult resultado) {
        setComprobando(false);
        const std::optional<UpdateInfo> &oferta = resultado.nueva;
        if (!oferta) {
            service->deleteLater();
            // Started offline (a laptop not yet on the network): one more try when it is back.
            FuenteRed *red = resultado.sinRed && !ultima ? Services::fuenteRed() : nullptr;
            if (red) {
                m_red = connect(red, &FuenteRed::redDisponible, this, [this] {
                    disconnect(m_red);
                    setEsperandoRed(false);
                    comprobar(true);
                });
                setEsperandoRed(true);
            }
            return;
        }
        ofrecer(*oferta, service);
    });
}

void ComprobadorActualizaciones::buscarAhora()
{
    if (m_dialogo || m_buscando)
        return;
    m_buscando = true;
    auto *service = new UpdateService(this);
    service->setManifestLimit(m_limiteManifiestoMs);
    service->checkNow([this, service](UpdateService::CheckResult resultado) {
        m_buscando = false;
        if (resultado.nueva && !m_dialogo)
            return ofrecer(*resultado.nueva, service);
        service->deleteLater();
        if (!resultado.nueva)
            Q_EMIT busquedaSinOferta(resultado.leido);
    });
}

void ComprobadorActualizaciones::ofrecer(UpdateInfo oferta, UpdateService *service)
{
    // The start's check and the user's may both answer; the first offer shown is the one.
    if (m_dialogo) {
        service->deleteLater();
        return;
    }
    m_dialogo = new UpdateDialogController(std::move(oferta), service, m_traducciones, this);
    service->setParent(m_dialogo);
    Q_EMIT dialogoChanged();
}

void ComprobadorActualizaciones::setComprobando(bool comprobando)
{
    if (m_comprobando == comprobando)
        return;
    m_comprobando = comprobando;
    Q_EMIT comprobandoChanged();
}

void ComprobadorActualizaciones::setEsperandoRed(bool esperando)
{
    if (m_esperandoRed == esperando)
        return;
    m_esperandoRed = esperando;
    Q_EMIT esperandoRedChanged();
}

void ComprobadorActualizaciones::dialogoCerrado()
{
    if (!m_dialogo)
        return;
    m_dialogo->marcarCerrado();
    m_dialogo->deleteLater();
    m_dialogo = nullptr;
    Q_EMIT dialogoChanged();
}
