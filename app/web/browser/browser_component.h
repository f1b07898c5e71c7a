// SPDX-License-Identifier: MIT
#pragma once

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

// The object a page reaches through external.JavaScriptChannel: forwards messages of the
// registered names and drops the others.
class CanalPagina : public QObject {
    Q_OBJECT

public:
    explicit CanalPagina(QObject *parent = nullptr);

    void setNombres(const QStringList &nombres);
    [[nodiscard]] QStringList nombres() const;

    // Called by the page over the web channel.
    Q_INVOKABLE void recibir(const QString &nombre, const QString &mensaje);

Q_SIGNALS:
    void mensaje(const QString &nombre, const QString &texto);

private:
    QSet<QString> m_nombres;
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

    // Reports of the view that shows this browser.
    Q_INVOKABLE void notificarListo();
    Q_INVOKABLE void notificarCargaTerminada(const QUrl &url);
    Q_INVOKABLE void scriptAceptado(int id);

    // Requests of the component (BrowserComponent is the way to call them).
    void crear(const QString &direccion, std::function<void(bool ok)> listo);
    void registrarCanales(const QStringList &nombres);
    void ejecutar(const QString &script, std::function<void(bool ok)> aceptado);
    void recargar();
    void cerrar();

Q_SIGNALS:
    void direccionChanged();
    void listoChanged();
    void cerradoChanged();
    // Load end of a page of this browser.
    void cargaTerminada(const QUrl &url);
    // A message on a registered channel.
    void mensajeCanal(const QString &nombre, const QString &texto);
    // Requests to the view.
    void scriptPedido(int id, const QString &script);
    void recargaPedida();

private:
    QString m_direccion;
    bool m_listo = false;
    bool m_cerrado = false;
    QQmlWebChannel *m_canalWeb = nullptr;
    CanalPagina *m_canal = nullptr;
    std::function<void(bool)> m_alEstarListo;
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
