// SPDX-License-Identifier: MIT
#pragma once

#include "vecinara_core_export.h"

#include "i18n/traducciones_provider.h"
#include "update_info.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

#include <functional>

class UpdateService;

// State of the update dialog: the offered release, the running attempt, its progress and the
// last failure. The view lays this out; it owns the service that made the check.
class VECINARA_CORE_EXPORT UpdateDialogController : public QObject {
    Q_OBJECT
    /// @brief Version label of the offered release; empty when the manifest has none.
    Q_PROPERTY(QString version READ version CONSTANT)
    /// @brief Whether the release must be installed to keep using the program.
    Q_PROPERTY(bool obligatoria READ obligatoria CONSTANT)
    /// @brief Whether an attempt (download, verification, start) is running.
    Q_PROPERTY(bool descargando READ descargando NOTIFY estadoChanged)
    /// @brief Whether the last progress report had a known total.
    Q_PROPERTY(bool hayProgreso READ hayProgreso NOTIFY progresoChanged)
    /// @brief Last progress report, 0 to 1; meaningful only with hayProgreso.
    Q_PROPERTY(double progreso READ progreso NOTIFY progresoChanged)
    /// @brief Message of the last failed attempt; empty when there is none.
    Q_PROPERTY(QString error READ error NOTIFY estadoChanged)
    /// @brief Whether the system's package installer is installing the release now.
    Q_PROPERTY(bool instalando READ instalando NOTIFY estadoChanged)
    /// @brief Whether the running attempt can be stopped ("Cancelar"): an optional release's
    /// download or verification.
    Q_PROPERTY(bool puedeCancelar READ puedeCancelar NOTIFY estadoChanged)
    /// @brief Whether the dialog may be dismissed other than by its own buttons.
    Q_PROPERTY(bool puedeCerrarse READ puedeCerrarse NOTIFY estadoChanged)
    /// @brief Whether this program installs the release itself; a build without an update key
    /// does not, and offers the release's page instead.
    Q_PROPERTY(bool puedeInstalar READ puedeInstalar CONSTANT)
    /// @brief Where the release can be downloaded by hand: the manifest's "page", else the
    /// platform's downloads.
    Q_PROPERTY(QUrl pagina READ pagina CONSTANT)

public:
    // Ends the program; replaced in tests that run the dialog inside the test process.
    using Terminador = std::function<void(int status)>;

    UpdateDialogController(UpdateInfo info, UpdateService *service, TraduccionesProvider *traducciones,
                           QObject *parent = nullptr);

    [[nodiscard]] QString version() const { return m_info.version(); }
    [[nodiscard]] bool obligatoria() const { return m_info.mandatory(); }
    [[nodiscard]] bool descargando() const { return m_descargando; }
    [[nodiscard]] bool hayProgreso() const { return m_progreso.has_value(); }
    [[nodiscard]] double progreso() const { return m_progreso.value_or(0.0); }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool instalando() const { return m_instalando; }
    [[nodiscard]] bool puedeCancelar() const
    {
        return !m_info.mandatory() && m_descargando && !m_instalando;
    }
    [[nodiscard]] bool puedeCerrarse() const { return !m_info.mandatory() && !m_descargando; }
    [[nodiscard]] bool puedeInstalar() const;
    [[nodiscard]] QUrl pagina() const;
    [[nodiscard]] const UpdateInfo &info() const { return m_info; }

    // The release notes for a language, or the empty text when there are none.
    [[nodiscard]] Q_INVOKABLE QString notasPara(const QString &idioma) const;

    Q_INVOKABLE void omitir();
    Q_INVOKABLE void posponer();
    Q_INVOKABLE void descargarEInstalar();
    // Stops the download of an optional release; its file goes, and the offer shows again.
    Q_INVOKABLE void cancelar();
    // Opens the release's page in the user's browser; an optional offer then closes, and a
    // page that would not open shows as the failure.
    Q_INVOKABLE void abrirPagina();
    // The view tells when it is no longer shown, so late results are dropped.
    Q_INVOKABLE void marcarCerrado() { m_abierto = false; }

    // Replaces how the program is ended; an empty one restores the program's own way.
    static void setTerminador(Terminador terminador);
    // The QML engine whose exit request the host maps to closing its window: the Windows
    // host runs its own message loop, which QCoreApplication::exit does not reach.
    void setMotor(QQmlEngine *motor) { m_motor = motor; }

Q_SIGNALS:
    void estadoChanged();
    void progresoChanged();
    // The dialog must close now.
    void cerrar();

private:
    void fallo(std::exception_ptr failure);
    // The translated text of a key, in the language of this moment; "Error" without one.
    [[nodiscard]] QString texto(const QString &clave) const;
    void instalar(const QString &file);

    UpdateInfo m_info;
    UpdateService *m_service;
    QPointer<TraduccionesProvider> m_traducciones;
    bool m_descargando = false;
    std::optional<double> m_progreso;
    QString m_error;
    bool m_abierto = true;
    bool m_instalando = false;
    // Counts the attempts: the late results of a cancelled one are dropped.
    int m_intento = 0;
    QPointer<QQmlEngine> m_motor;
};

// The update check of one program start: runs it and, when a release is due, offers the
// dialog's state to the view, which shows it over the screen.
class VECINARA_CORE_EXPORT ComprobadorActualizaciones : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("i18n/traducciones_provider.h")
    /// @brief Translations the dialog's failure texts are taken from.
    Q_PROPERTY(TraduccionesProvider *traducciones READ traducciones WRITE setTraducciones NOTIFY traduccionesChanged)
    /// @brief State of the dialog to show; null while none is due.
    Q_PROPERTY(UpdateDialogController *dialogo READ dialogo NOTIFY dialogoChanged)
    /// @brief How long the manifest exchange may take before the check gives up, in ms.
    Q_PROPERTY(int limiteManifiestoMs READ limiteManifiestoMs WRITE setLimiteManifiestoMs NOTIFY
            limiteManifiestoMsChanged)
    /// @brief Whether a check is running now.
    Q_PROPERTY(bool comprobando READ comprobando NOTIFY comprobandoChanged)
    /// @brief Whether a check that reached no server waits to be tried again when the network
    /// comes back.
    Q_PROPERTY(bool esperandoRed READ esperandoRed NOTIFY esperandoRedChanged)

public:
    explicit ComprobadorActualizaciones(QObject *parent = nullptr);

    [[nodiscard]] TraduccionesProvider *traducciones() const { return m_traducciones; }
    void setTraducciones(TraduccionesProvider *traducciones);
    [[nodiscard]] UpdateDialogController *dialogo() const { return m_dialogo; }
    [[nodiscard]] int limiteManifiestoMs() const { return m_limiteManifiestoMs; }
    void setLimiteManifiestoMs(int ms);
    [[nodiscard]] bool comprobando() const { return m_comprobando; }
    [[nodiscard]] bool esperandoRed() const { return m_esperandoRed; }

    // Runs the check (once per object) and offers the dialog when a release is due. A check
    // that reached no server is run once more when the system reports the network back.
    Q_INVOKABLE void comprobarActualizaciones();
    // The check asked for by the user, at any time: offers the dialog even for a snoozed or
    // skipped release, and otherwise tells through terminada() whether the program is up to
    // date. Ignored while a dialog is shown or such a check runs.
    Q_INVOKABLE void buscarAhora();
    // The view has closed the dialog.
    Q_INVOKABLE void dialogoCerrado();

Q_SIGNALS:
    void traduccionesChanged();
    void dialogoChanged();
    void limiteManifiestoMsChanged();
    void comprobandoChanged();
    void esperandoRedChanged();
    // A check asked for by the user found nothing to offer: `leido` when the manifest was read
    // (the program is up to date), false when the check failed.
    void busquedaSinOferta(bool leido);

private:
    void comprobar(bool ultima);
    void ofrecer(UpdateInfo oferta, UpdateService *service);
    void setComprobando(bool comprobando);
    void setEsperandoRed(bool esperando);

    QPointer<TraduccionesProvider> m_traducciones;
    UpdateDialogController *m_dialogo = nullptr;
    int m_limiteManifiestoMs;
    bool m_comprobado = false;
    bool m_comprobando = false;
    bool m_esperandoRed = false;
    bool m_buscando = false;
    QMetaObject::Connection m_red;
};
