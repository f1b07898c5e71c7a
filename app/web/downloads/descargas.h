// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>

class QQuickWebEngineProfile;
class QWebEngineDownloadRequest;
class TraduccionesProvider;

// This run's downloads, from every view of the shared profile: each one saved without a question
// into the user's download folder under a safe free name, written under a temporary name in that
// folder and renamed only once complete; what fails or is cancelled leaves nothing behind.
class Descargas : public QAbstractListModel {
    Q_OBJECT
    /// @brief Whether the panel is shown; every new download shows it again.
    Q_PROPERTY(bool abierto READ abierto WRITE setAbierto NOTIFY abiertoChanged)
    /// @brief Whether this run has had a download; the panel loads with the first one.
    Q_PROPERTY(bool hayDescargas READ hayDescargas NOTIFY hayDescargasChanged)
    /// @brief How many downloads are still running.
    Q_PROPERTY(int enCurso READ enCurso NOTIFY enCursoChanged)

public:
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
    [[nodiscard]] bool hayDescargas() const { return !m_descargas.isEmpty(); }
    [[nodiscard]] int enCurso() const;

    Q_INVOKABLE void cancelar(int fila);
    // A finished file in the desktop's program; a program or script only shown in its folder.
    Q_INVOKABLE void abrir(int fila);
    Q_INVOKABLE void mostrarEnCarpeta(int fila);

Q_SIGNALS:
    void abiertoChanged();
    void hayDescargasChanged();
    void enCursoChanged();

private:
    struct Descarga {
        QPointer<QWebEngineDownloadRequest> peticion;
        quint32 id = 0;
        quint32 idNavegador = 0; // Chromium's, the same when it resumes the download
        QString carpeta;
        QString nombre; // planned until complete, then the saved name
        QString temporal; // the name being written, in the same folder
        QString ruta;
        Estado estado = EnCurso;
        int motivo = 0; // QWebEngineDownloadRequest::DownloadInterruptReason, or kMotivoArchivo
        bool programa = false;
        qint64 recibidos = 0;
        qint64 total = -1;
        qint64 velocidad = 0; // bytes per second
        QElapsedTimer reloj;
        qint64 muestraMs = 0;
        qint64 muestraBytes = 0;
    };

    explicit Descargas(QObject *parent = nullptr);
    ~Descargas() override;

    [[nodiscard]] int filaDe(quint32 id) const;
    // Hands the request the temporary file and follows it.
    void seguir(Descarga &d);
    void actualizar(quint32 id);
    void terminar(Descarga &d);
    void fallar(Descarga &d, int motivo);
    static void borrarRestos(const Descarga &d);
    [[nodiscard]] bool nombreOcupado(const QString &carpeta, const QString &nombre) const;
    [[nodiscard]] QString detalle(const Descarga &d) const;
    [[nodiscard]] QString texto(const char *clave) const;
    void cambiarFila(int fila);

    QList<Descarga> m_descargas; // newest first
    QPointer<TraduccionesProvider> m_traducciones;
    QList<QPointer<QQuickWebEngineProfile>> m_perfiles; // whose downloads come here
    bool m_abierto = false;
    quint32 m_siguienteId = 1;
};
