// SPDX-License-Identifier: MIT
#pragma once

#include "web/downloads/nombre_descarga.h"

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>

class QQuickWebEngineProfile;
class QWebEngineDownloadRequest;
class TraduccionesProvider;

// This run's downloads, from every view of the shared profile: each one saved without a question
// into the user's download folder under a safe free name, written under a temporary name in that
// folder and renamed only once complete; what fails or is cancelled leaves nothing behind. A
// site that downloads several files with no user action asks the user first; so many run at
// once and no more.
class Descargas : public QAbstractListModel {
    Q_OBJECT
    /// @brief Whether the panel is shown; every new download shows it again, and it goes by
    /// itself a few seconds after the last one ends.
    Q_PROPERTY(bool abierto READ abierto WRITE setAbierto NOTIFY abiertoChanged)
    /// @brief Whether this run has had a download or a question; the panel loads with the first.
    Q_PROPERTY(bool hayDescargas READ hayDescargas NOTIFY hayDescargasChanged)
    /// @brief How many downloads are still running.
    Q_PROPERTY(int enCurso READ enCurso NOTIFY enCursoChanged)
    /// @brief The pointer is over the panel or the keyboard is in it: it does not go by itself.
    Q_PROPERTY(bool retenido READ retenido WRITE setRetenido NOTIFY retenidoChanged)
    /// @brief The site (its host) that wants to download several files and waits for the
    /// user's answer; empty when none asks.
    Q_PROPERTY(QString sitioPregunta READ sitioPregunta NOTIFY preguntaChanged)

public:
    // Downloads running at once; one more is refused until some end. (The browser itself opens
    // a few connections to one server at a time, and the others wait for theirs.)
    static constexpr int kMaxEnCurso = 100;
    // Ended downloads the panel keeps; older ones go.
    static constexpr int kMaxTerminadas = 50;
    // How long the panel stays once nothing runs and nothing holds it.
    static constexpr int kCierreMs = 5000;
    // Within this of another, a download that no user action started is one of several.
    static constexpr int kSeguidaMs = 10000;

    enum Estado { EnCurso, Terminada, Fallida, Cancelada };
    Q_ENUM(Estado)

    enum Rol {
        NombreRol = Qt::UserRole + 1,
        EstadoRol,
        DetalleRol, // progress, size or the reason of a failure, in the user's language
        ProgresoRol, // 0 to 1; -1 while the size is not known
        RutaRol, // the saved file; empty until it is complete
        EsProgramaRol, // opening it would run it: "Open" shows its folder instead
    };

    [[nodiscard]] static Descargas *instance();
    // The user's download folder (the desktop's own setting).
    [[nodiscard]] static QString carpeta();

    // Takes the downloads of the profile from now on.
    void instalar(QQuickWebEngineProfile *perfil);
    void setTraducciones(TraduccionesProvider *traducciones);
    // Answers a download request of a view: accepted into the download folder, or refused with
    // the reason shown.
    void recibir(QWebEngineDownloadRequest *peticion);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] bool abierto() const { return m_abierto; }
    void setAbierto(bool abierto);
    [[nodiscard]] bool hayDescargas() const
    {
        return !m_descargas.isEmpty() || !m_pregunta.isEmpty();
    }
    [[nodiscard]] int enCurso() const;
    [[nodiscard]] bool retenido() const { return m_retenido; }
    void setRetenido(bool retenido);
    [[nodiscard]] QString sitioPregunta() const;
    // For tests: how long the panel stays (kCierreMs unless set).
    void setEsperaCierre(int ms);

    Q_INVOKABLE void cancelar(int fila);
    // A finished file in the desktop's program; a program or script only shown in its folder.
    Q_INVOKABLE void abrir(int fila);
    Q_INVOKABLE void mostrarEnCarpeta(int fila);
    // The answer to the site that asked to download several files: its later downloads that no
    // user action started go on, or are refused, for the rest of the run.
    Q_INVOKABLE void responder(bool permitir);

Q_SIGNALS:
    void abiertoChanged();
    void hayDescargasChanged();
    void enCursoChanged();
    void retenidoChanged();
    void preguntaChanged();

private:
    struct Descarga {
        QPointer<QWebEngineDownloadRequest> peticion;
        quint32 id = 0;
        quint32 idNavegador = 0; // Chromium's, the same when it resumes the download
        QString carpeta;
        int limite = 255; // the longest name the folder takes, in bytes
        QString base; // the safe name, before any " (n)"
        QString nombre; // planned and held until complete, then the saved name
        QString temporal; // the name being written, in the same folder
        QString ruta;
        Estado estado = EnCurso;
        int motivo = 0; // QWebEngineDownloadRequest::DownloadInterruptReason, or our own
        bool programa = false;
        qint64 recibidos = 0;
        qint64 total = -1;
        qint64 velocidad = 0; // bytes per second
        QElapsedTimer reloj;
        qint64 muestraMs = 0;
        qint64 muestraBytes = 0;
    };

    // A site's standing for downloads that come with no user action, for this run.
    enum class Permiso {
        Ninguno, // not asked: one goes on, one more soon after asks
        Preguntando, // they are refused until the user answers
        Permitido,
        Bloqueado,
    };

    explicit Descargas(QObject *parent = nullptr);
    ~Descargas() override;

    [[nodiscard]] int filaDe(quint32 id) const;
    [[nodiscard]] static QString origenDe(const QWebEngineDownloadRequest *peticion);
    // Whether a download that no user action started may go on without asking; asks the user
    // about its site when it is one too many.
    bool sinPregunta(const QString &origen);
    // The request's folder, safe name and temporary file; false when it cannot be saved.
    bool preparar(Descarga &d, QWebEngineDownloadRequest *peticion);
    // A new row for the request, running or failed.
    void admitir(Descarga d);
    // Hands the request the temporary file and follows it.
    void seguir(const Descarga &d);
    void actualizar(quint32 id);
    void terminar(Descarga &d);
    void fallar(Descarga &d, int motivo);
    // After a download ended: its name let go, the oldest ended rows dropped.
    void alTerminar(const QString &carpeta, const QString &nombre);
    // Drops the oldest ended rows beyond kMaxTerminadas, less `sitio` kept free.
    void recortar(int sitio = 0);
    void revisarCierre();
    static void borrarRestos(const Descarga &d);
    [[nodiscard]] QString detalle(const Descarga &d) const;
    [[nodiscard]] QString texto(const char *clave) const;
    void cambiarFila(int fila);

    QList<Descarga> m_descargas; // newest first
    QHash<QString, Permiso> m_permisos; // by origin
    QString m_pregunta; // the origin the user is asked about; one at a time
    QHash<QString, NombreDescarga::NombresLibres> m_nombres; // by folder
    QPointer<TraduccionesProvider> m_traducciones;
    QList<QPointer<QQuickWebEngineProfile>> m_perfiles; // whose downloads come here
    QString m_marcaPerfil; // in the temporary names: whose they are
    QString m_ejecucion; // and of which run
    QElapsedTimer m_ultimaSinAccion; // since the last download that no user action started
    bool m_abierto = false;
    bool m_retenido = false;
    QTimer m_cierre;
    quint32 m_siguienteId = 1;
};
