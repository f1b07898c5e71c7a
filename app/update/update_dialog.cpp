// SPDX-License-Identifier: MIT
#include "update_dialog.h"

#include "core/build_settings.h"
#include "core/fuente_red.h"
#include "core/services.h"
#include "i18n/traducciones_provider.h"
#include "installer_folder.h"
#include "update_exception.h"
#include "update_service.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QTimer>

namespace {

// Runs the update checks and the dialog that follows from an offer. ComprobadorActualizaciones
// gives each check its own UpdateService; the first offer becomes an UpdateDialogController, which
// takes that service as its child and uses it to download and install, then has the program exit.
// Answers come back through callbacks that may be late, so the controller compares them with
// m_intento and m_abierto before acting. The function set by setTerminador is kept here and, when
// there is one, replaces the normal exit.
UpdateDialogController::Terminador &terminador()
{
    static UpdateDialogController::Terminador t;
    return t;
}

// The installer runs on; the program leaves it the field shortly after starting it.
constexpr int kEsperaSalidaMs = 1000;

// Qt's own loop (Linux), and the host's, which hears the QML engine's exit (Windows).
void terminarPrograma(QQmlEngine *motor, int status)
{
    if (terminador())
        return terminador()(status);
    QCoreApplication::exit(status);
    if (motor)
        Q_EMIT motor->exit(status);
}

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

bool UpdateDialogController::puedeInstalar() const
{
    return m_service->puedeInstalar();
}

QUrl UpdateDialogController::pagina() const
{
    // A release without a page of its own leads to the host's general downloads page.
    return m_info.page().value_or(
        QUrl(BuildSettings::platformHost() + QStringLiteral("/downloads/")));
}

void UpdateDialogController::abrirPagina()
{
    ExternalBrowser *navegador = Services::externalBrowser();
    if (navegador && navegador->open(pagina())) {
        // A mandatory update keeps its dialog open after the page has opened.
        if (!m_info.mandatory() && m_abierto)
            Q_EMIT cerrar();
        return;
    }
    if (!m_abierto)
        return;
    m_error = texto(QStringLiteral("actualizacion_pagina_no_abierta"));
    Q_EMIT estadoChanged();
}

void UpdateDialogController::descargarEInstalar()
{
    // m_descargando is not cleared when the download ends, so this also refuses a second start
    // during the installation.
    if (m_descargando || !puedeInstalar())
        return;
    m_descargando = true;
    m_instalando = false;
    m_progreso.reset();
    m_error.clear();
    Q_EMIT estadoChanged();
    Q_EMIT progresoChanged();

    QPointer<UpdateDialogController> self(this);
    // Each download carries its own number. If attempt 1 is cancelled, m_intento becomes 2 and the
    // next download is 3, so a late answer with 1 matches neither.
    const int intento = ++m_intento;
    m_service->descargar(
        m_info,
        [self, intento](std::optional<double> progreso) {
            if (!self || !self->m_abierto || intento != self->m_intento)
                return;
            self->m_progreso = progreso;
            Q_EMIT self->progresoChanged();
        },
        [self, intento](const QString &file, std::exception_ptr failure) {
            if (!self || intento != self->m_intento)
                return;
            if (failure)
                return self->fallo(failure);
            // A dialog no longer shown starts nothing: the program would not end after it.
            if (!self->m_abierto)
                return self->m_service->cancelarDescarga();
            self->instalar(file);
        });
}

void UpdateDialogController::instalar(const QString &file)
{
    // A package is installed while the dialog waits and says so; a program starts at once.
    m_instalando = UpdateInfo::esNombreDePaquete(file);
    if (m_instalando)
        Q_EMIT estadoChanged();
    QPointer<UpdateDialogController> self(this);
    // The installation keeps the number of its download; raising it here would gain nothing, and
    // cancelar makes both stale at once.
    const int intento = m_intento;
    m_service->instalar(file, [self, intento](std::exception_ptr failure) {
        if (!self || intento != self->m_intento)
            return;
        if (failure)
            return self->fallo(failure);
        // The exit timer hangs on the application and captures the engine, not the controller,
        // which may be deleted once the dialog closes, before the 1000 ms have passed.
        if (self->m_abierto)
            Q_EMIT self->cerrar();
        // Started or installed: the program leaves the field, whether its dialog shows or not.
        QTimer::singleShot(kEsperaSalidaMs, QCoreApplication::instance(),
            [motor = self->m_motor] { terminarPrograma(motor, 0); });
    });
}

void UpdateDialogController::cancelar()
{
    if (!puedeCancelar())
        return;
    // Raised before the service is told, so an answer given from inside cancelarDescarga is
    // already stale.
    ++m_intento;
    m_service->cancelarDescarga();
    m_descargando = false;
    m_progreso.reset();
    Q_EMIT estadoChanged();
    Q_EMIT progresoChanged();
}

// failure must not be null, as rethrow_exception requires; both callers test it first. With the
// dialog closed, only m_instalando changes, since there is nobody to show a message to.
void UpdateDialogController::fallo(std::exception_ptr failure)
{
    m_instalando = false;
    if (!m_abierto)
        return;
    // Chosen now, in the language of this moment.
    QString mensaje;
    // Rethrowing is how the type held in the pointer is found. An UpdateException brings its own
    // message, a failed package installation tells cancelled from failed, and anything else gets
    // the general text.
    try {
        std::rethrow_exception(failure);
    } catch (const UpdateException &e) {
        mensaje = e.message();
    } catch (const InstalacionFallida &e) {
        mensaje = texto(e.cancelada() ? QStringLiteral("actualizacion_instalacion_cancelada")
                                      : QStringLiteral("actualizacion_instalacion_fallida"));
    } catch (...) {
        mensaje = texto(QStringLiteral("actualizacion_error"));
    }
    m_descargando = false;
    m_error = mensaje;
    Q_EMIT estadoChanged();
}

QString UpdateDialogController::texto(const QString &clave) const
{
    // The map is kept in a local so the iterator stays valid. A missing provider counts as an
    // empty map, and so ends in "Error" like a missing key.
    const QVariantMap textos = m_traducciones ? m_traducciones->translations() : QVariantMap();
    const auto it = textos.constFind(clave);
    return it != textos.cend() ? it->toString() : QStringLiteral("Error");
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
    // A dialog already made keeps the provider it was given; the new one serves the next dialog.
    m_traducciones = traducciones;
    Q_EMIT traduccionesChanged();
}

void ComprobadorActualizaciones::setLimiteManifiestoMs(int ms)
{
    if (m_limiteManifiestoMs == ms)
        return;
    // A check already running keeps its limit, as each service gets it before its check starts.
    m_limiteManifiestoMs = ms;
    Q_EMIT limiteManifiestoMsChanged();
}

void ComprobadorActualizaciones::comprobarActualizaciones()
{
    // Later calls do nothing, so the sweep and the automatic check happen once for this object;
    // buscarAhora is not bound by this.
    if (m_comprobado)
        return;
    m_comprobado = true;
    // Once a start, after the screen is up: what earlier runs left of their downloads.
    QTimer::singleShot(0, this, [] { CarpetaInstalador::barrerAntiguas(); });
    comprobar(false);
}

// ultima marks the retry. The first check passes false and may wait for the network; the retry
// passes true, so a second failure offline ends the matter instead of waiting again.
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
            // Deleted later because this code runs in a callback of that same service.
            service->deleteLater();
            // Started offline (a laptop not yet on the network): one more try when it is back.
            FuenteRed *red = resultado.sinRed && !ultima ? Services::fuenteRed() : nullptr;
            if (red) {
                m_red = connect(red, &FuenteRed::redDisponible, this, [this] {
                    // Disconnected first, so a network that comes and goes does not start further
                    // retries.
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
    // With a dialog present or a search under way the request is dropped without a signal.
    if (m_dialogo || m_buscando)
        return;
    m_buscando = true;
    auto *service = new UpdateService(this);
    service->setManifestLimit(m_limiteManifiestoMs);
    service->checkNow([this, service](UpdateService::CheckResult resultado) {
        // Cleared before the signal below, so its receiver can start a new search at once.
        m_buscando = false;
        if (resultado.nueva && !m_dialogo)
            return ofrecer(*resultado.nueva, service);
        service->deleteLater();
        // An offer that finds another dialog already there ends silently. Otherwise leido
        // separates a manifest that was read and holds nothing newer from a check that failed.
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
    // The engine is null if this object was not created by QML; terminarPrograma then exits
    // through QCoreApplication alone.
    m_dialogo->setMotor(qmlEngine(this));
    // Until now the service belonged to this object; from here on it is destroyed with the
    // dialog's controller.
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
    // deleteLater leaves the controller alive until the event loop deletes it, so it is marked
    // closed first for any callback that still arrives.
    m_dialogo->marcarCerrado();
    m_dialogo->deleteLater();
    // Cleared before the signal, so whoever reads the dialog in response finds none, and a new
    // offer can be shown.
    m_dialogo = nullptr;
    Q_EMIT dialogoChanged();
}
