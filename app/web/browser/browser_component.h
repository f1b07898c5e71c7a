// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlWebChannel>
#include <QQuickWebEngineProfile>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// The object a page reaches through external.JavaScriptChannel: hands on the whole messages of
// the registered names, as UTF-8, in the order the page sent them, and drops the others. A long
// message comes in pieces (see canal.js) and is put together here, one message at a time.
class CanalPagina : public QObject {
    Q_OBJECT

public:
    // A whole message goes to one receiver, which owns it from then on and may free it as soon
    // as it has read it (a signal would keep the sender's copy alive while the receiver works).
    using Receptor = std::function<void(const QString &nombre, QByteArray mensaje)>;

    // Told of a message refused for its length, by its channel's name.
    using AlRechazar = std::function<void(const QString &nombre)>;

    // The most a message may hold, as UTF-8: a PDF of some 190 MB as Base64, far beyond what
    // the platform's pages print. A message is held whole until it is complete, so a page that
    // sends more (gone wrong, or hostile) is refused before it can exhaust the program's memory.
    static constexpr qsizetype kLimite = qsizetype(256) << 20;

    explicit CanalPagina(QObject *parent = nullptr);

    void setNombres(const QStringList &nombres);
    [[nodiscard]] QStringList nombres() const;
    void setReceptor(Receptor receptor);
    [[nodiscard]] const Receptor &receptor() const { return m_receptor; }
    // The limit of every channel without one of its own.
    void setLimite(qsizetype bytes) { m_limite = bytes; }
    // A channel's own limit, checked before any copy of its messages.
    void setLimite(const QString &nombre, qsizetype bytes) { m_limites.insert(nombre, bytes); }
    [[nodiscard]] qsizetype limite(const QString &nombre) const
    {
        return m_limites.value(nombre, m_limite);
    }
    void setAlRechazar(AlRechazar alRechazar) { m_alRechazar = std::move(alRechazar); }
    // Bytes held of a message that has not come whole yet.
    [[nodiscard]] qsizetype pendiente() const { return m_parcial ? m_parcial->bytes.size() : 0; }
    // Drops a message left unfinished: the document that was sending it has gone.
    void descartar();

    // Called by the page over the web channel: a message sent whole.
    Q_INVOKABLE void recibir(const QString &nombre, const QString &mensaje);
    // A piece of the long message `id`, starting at character `desde`; `ultimo` marks its end.
    // The pieces come in order from 0; the first one of a message drops any other unfinished
    // message. `previsto` is the length in characters the page expects (0: not known), only a
    // hint for the memory to set aside. Answers whether the piece was taken: on no, the page
    // stops sending the message.
    Q_INVOKABLE bool recibirTrozo(const QString &nombre, const QString &id, int desde,
        const QString &trozo, int previsto, bool ultimo);
    // Called by the page when the program asks it for a sign of life.
    Q_INVOKABLE void pulso() { Q_EMIT senalDeVida(); }

Q_SIGNALS:
    // The page's script ran just now: it is not stuck.
    void senalDeVida();

private:
    // A long message being put together.
    struct Parcial {
        QString nombre;
        QString id;
        qsizetype recibidos = 0; // characters, as the page counts them
        QByteArray bytes;
    };

    void entregar(const QString &nombre, QByteArray mensaje);
    void rechazar(const QString &nombre);

    QSet<QString> m_nombres;
    Receptor m_receptor;
    AlRechazar m_alRechazar;
    qsizetype m_limite = kLimite;
    QHash<QString, qsizetype> m_limites;
    std::optional<Parcial> m_parcial;
};

// Handle of one browser of the component. The view that shows it binds to its state and
// answers its requests; it exists before the browser does.
class Navegador : public QObject {
    Q_OBJECT
    /// @brief Address the browser was created at; empty until creation is asked for.
    Q_PROPERTY(QString direccion READ direccion NOTIFY direccionChanged)
    /// @brief Whether the browser exists and shows its output.
    Q_PROPERTY(bool listo READ listo NOTIFY listoChanged)
    /// @brief Whether the browser was closed; a closed handle ignores every call.
    Q_PROPERTY(bool cerrado READ cerrado NOTIFY cerradoChanged)
    /// @brief The page channel of this browser alone.
    Q_PROPERTY(QQmlWebChannel *canalWeb READ canalWeb CONSTANT)

public:
    explicit Navegador(QObject *parent = nullptr);
    ~Navegador() override;

    [[nodiscard]] QString direccion() const { return m_direccion; }
    [[nodiscard]] bool listo() const { return m_listo; }
    [[nodiscard]] bool cerrado() const { return m_cerrado; }
    [[nodiscard]] QQmlWebChannel *canalWeb() const { return m_canalWeb; }
    [[nodiscard]] CanalPagina *canal() const { return m_canal; }

    // The page this browser shows now, as its view reports it.
    [[nodiscard]] QUrl pagina() const { return m_pagina; }
    void setPagina(const QUrl &pagina) { m_pagina = pagina; }
    // Counts the documents this browser has shown: each load that ends brought a new one.
    [[nodiscard]] quint64 documento() const { return m_documento; }

    // Reports of the view that shows this browser.
    Q_INVOKABLE void notificarListo();
    // A new document is on its way: a message the old one left unfinished will never end.
    Q_INVOKABLE void notificarCargaIniciada();
    Q_INVOKABLE void notificarCargaTerminada(const QUrl &url);
    Q_INVOKABLE void scriptAceptado(int id);

    // Requests of the component (BrowserComponent is the way to call them).
    void crear(const QString &direccion, std::function<void(bool ok)> listo);
    void registrarCanales(const QStringList &nombres);
    void ejecutar(const QString &script, std::function<void(bool ok)> aceptado);
    void recargar();
    // Loads an address in place of the page shown; before the browser is ready, once it is.
    Q_INVOKABLE void cargar(const QUrl &direccion);
    void cerrar();

Q_SIGNALS:
    void direccionChanged();
    void listoChanged();
    void cerradoChanged();
    // A new document is on its way; load end of a page of this browser.
    void cargaIniciada();
    void cargaTerminada(const QUrl &url);
    // The document shown before has gone: another one has loaded, or the browser closed.
    void documentoTerminado();
    // Requests to the view.
    void scriptPedido(int id, const QString &script);
    void recargaPedida();
    void cargaPedida(const QUrl &direccion);

private:
    QString m_direccion;
    bool m_listo = false;
    bool m_cerrado = false;
    QQmlWebChannel *m_canalWeb = nullptr;
    CanalPagina *m_canal = nullptr;
    std::function<void(bool)> m_alEstarListo;
    QUrl m_cargaPendiente;
    QUrl m_pagina;
    quint64 m_documento = 0;
    int m_siguienteScript = 1;
    QHash<int, std::function<void(bool)>> m_scripts;
};

// The embedded browser component: one per process, one shared profile for every browser (so a
// cookie set once is sent by every view), its data kept in the per-user data folder.
class BrowserComponent : public QObject {
    Q_OBJECT
    /// @brief The profile every browser of the program uses; null before initialise().
    Q_PROPERTY(QQuickWebEngineProfile *perfil READ profile NOTIFY perfilChanged)

public:
    [[nodiscard]] static BrowserComponent *instance();

    // Sets the component up with the user agent. A repeated call leaves existing browsers and
    // the user agent they were given untouched. False when the component cannot run.
    bool initialise(const QString &userAgent);
    [[nodiscard]] bool initialised() const { return m_profile != nullptr && !m_terminado; }
    [[nodiscard]] QQuickWebEngineProfile *profile() const { return m_profile; }
    // Where the profile keeps cookies, cache and local storage.
    [[nodiscard]] static QString storageFolder();

    // A new browser handle, before the browser exists; owned by `owner`.
    [[nodiscard]] Navegador *nuevoNavegador(QObject *owner);
    // Creates the browser at the address; `listo(true)` once it is ready.
    void crear(Navegador *navegador, const QString &direccion, std::function<void(bool)> listo);
    void registrarCanales(Navegador *navegador, const QStringList &nombres);
    // Runs the script in the top document; `aceptado(true)` once the page took it.
    void ejecutarScript(Navegador *navegador, const QString &script,
                        std::function<void(bool)> aceptado);
    void reload(Navegador *navegador);
    void close(Navegador *navegador);
    // Ends the component: closes every browser. initialise() starts it again.
    void quit();
    // The browsers that are open now.
    [[nodiscard]] QList<Navegador *> navegadores() const;

    // Sets a host-only cookie for the origin's host (secure when the origin is https) in the
    // shared store. `done(true)` once the store confirms it, `done(false)` after a short wait.
    void setCookie(const QUrl &origin, const QString &name, const QString &value,
                   std::function<void(bool ok)> done);

Q_SIGNALS:
    void perfilChanged();

private:
    explicit BrowserComponent(QObject *parent = nullptr);

    QQuickWebEngineProfile *m_profile = nullptr;
    QList<QPointer<Navegador>> m_navegadores;
    bool m_terminado = false;
};
