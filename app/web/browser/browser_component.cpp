// SPDX-License-Identifier: MIT
#include "browser_component.h"

#include "web/browser/memoria_libre.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkCookie>
#include <QQmlWebChannel>
#include <QQuickWebEngineProfile>
#include <QStandardPaths>
#include <QTimer>
#include <QWebEngineCookieStore>

#include <memory>

namespace {

// How long the cookie store may take to confirm a cookie.
constexpr int kCookieWaitMs = 3000;

} // namespace

CanalPagina::CanalPagina(QObject *parent)
    : QObject(parent)
{
}

void CanalPagina::setNombres(const QStringList &nombres)
{
    m_nombres = QSet<QString>(nombres.begin(), nombres.end());
}

QStringList CanalPagina::nombres() const
{
    QStringList result(m_nombres.begin(), m_nombres.end());
    result.sort();
    return result;
}

void CanalPagina::setReceptor(Receptor receptor)
{
    m_receptor = std::move(receptor);
}

void CanalPagina::descartar()
{
    m_parcial.reset();
}

void CanalPagina::recibir(const QString &nombre, const QString &mensaje)
{
    // Whatever was unfinished will not go on: the page sends one message at a time.
    descartar();
    if (!m_nombres.contains(nombre))
        return;
    const qsizetype maximo = limite(nombre);
    // A character is at least one byte: a message this long is over the limit already.
    if (mensaje.size() > maximo) {
        rechazar(nombre);
        return;
    }
    QByteArray bytes = mensaje.toUtf8();
    if (bytes.size() > maximo) {
        rechazar(nombre);
        return;
    }
    entregar(nombre, std::move(bytes));
}

bool CanalPagina::recibirTrozo(const QString &nombre, const QString &id, int desde,
    const QString &trozo, int previsto, bool ultimo)
{
    if (desde == 0) {
        descartar();
        // A character is at least one byte: a message announced this long is over the limit.
        if (!m_nombres.contains(nombre) || id.isEmpty() || previsto < 0)
            return false;
        if (previsto > limite(nombre) || trozo.size() > limite(nombre)) {
            rechazar(nombre);
            return false;
        }
        m_parcial = Parcial { nombre, id, 0, {} };
        // Exact for ASCII, which a printed document's Base64 is.
        m_parcial->bytes.reserve(previsto);
    }
    if (!m_parcial || m_parcial->id != id || m_parcial->nombre != nombre
        || m_parcial->recibidos != desde || trozo.isEmpty() || !m_nombres.contains(nombre)) {
        descartar();
        return false;
    }
    const qsizetype maximo = limite(nombre);
    if (trozo.size() > maximo - m_parcial->bytes.size()) {
        descartar();
        rechazar(nombre);
        return false;
    }
    // The web channel parses each piece into buffers of megabytes; those of the piece before are
    // free by now, and handed back they do not pile up over a long message.
    devolverMemoriaLibre();
    const QByteArray bytes = trozo.toUtf8();
    if (bytes.size() > maximo - m_parcial->bytes.size()) {
        descartar();
        rechazar(nombre);
        return false;
    }
    m_parcial->bytes.append(bytes);
    m_parcial->recibidos += trozo.size();
    if (ultimo) {
        QByteArray mensaje = std::move(m_parcial->bytes);
        m_parcial.reset();
        entregar(nombre, std::move(mensaje));
    }
    return true;
}

void CanalPagina::rechazar(const QString &nombre)
{
    if (m_alRechazar)
        m_alRechazar(nombre);
}

void CanalPagina::entregar(const QString &nombre, QByteArray mensaje)
{
    if (m_receptor)
        m_receptor(nombre, std::move(mensaje));
}

Navegador::Navegador(QObject *parent)
    : QObject(parent)
    , m_canalWeb(new QQmlWebChannel(this))
    , m_canal(new CanalPagina(this))
{
    m_canalWeb->registerObject(QStringLiteral("vecinaraCanal"), m_canal);
}

Navegador::~Navegador()
{
    // Pending callbacks learn that their step will never be accepted.
    auto scripts = std::exchange(m_scripts, {});
    for (auto &aceptado : scripts)
        aceptado(false);
    if (auto listo = std::exchange(m_alEstarListo, nullptr))
        listo(false);
}

void Navegador::notificarListo()
{
    if (m_cerrado || m_listo || m_direccion.isEmpty())
        return;
    m_listo = true;
    Q_EMIT listoChanged();
    if (auto listo = std::exchange(m_alEstarListo, nullptr))
        listo(true);
    // After the view has set its first address, which this one replaces.
    if (!m_cargaPendiente.isEmpty())
        QTimer::singleShot(0, this, [this] { cargar(std::exchange(m_cargaPendiente, {})); });
}

void Navegador::notificarCargaIniciada()
{
    m_canal->descartar();
    if (!m_cerrado)
        Q_EMIT cargaIniciada();
}

void Navegador::notificarCargaTerminada(const QUrl &url)
{
    if (m_cerrado)
        return;
    // Another document is there now (the page, or its error page); a load that stops before
    // (a link that turns out a download) leaves the one there was.
    ++m_documento;
    Q_EMIT documentoTerminado();
    Q_EMIT cargaTerminada(url);
}

void Navegador::scriptAceptado(int id)
{
    auto aceptado = m_scripts.take(id);
    if (aceptado)
        aceptado(true);
}

void Navegador::crear(const QString &direccion, std::function<void(bool)> listo)
{
    if (m_cerrado || !m_direccion.isEmpty() || direccion.isEmpty()) {
        listo(false);
        return;
    }
    m_alEstarListo = std::move(listo);
    m_direccion = direccion;
    Q_EMIT direccionChanged();
}

void Navegador::registrarCanales(const QStringList &nombres)
{
    if (!m_cerrado)
        m_canal->setNombres(nombres);
}

void Navegador::ejecutar(const QString &script, std::function<void(bool)> aceptado)
{
    if (m_cerrado || !m_listo) {
        aceptado(false);
        return;
    }
    const int id = m_siguienteScript++;
    m_scripts.insert(id, std::move(aceptado));
    Q_EMIT scriptPedido(id, script);
}

void Navegador::recargar()
{
    if (!m_cerrado && m_listo)
        Q_EMIT recargaPedida();
}

void Navegador::cargar(const QUrl &direccion)
{
    if (m_cerrado || direccion.isEmpty())
        return;
    if (m_listo)
        Q_EMIT cargaPedida(direccion);
    else
        m_cargaPendiente = direccion;
}

void Navegador::cerrar()
{
    if (m_cerrado)
        return;
    m_cerrado = true;
    m_canal->setNombres({});
    m_canal->descartar();
    auto scripts = std::exchange(m_scripts, {});
    for (auto &aceptado : scripts)
        aceptado(false);
    if (auto listo = std::exchange(m_alEstarListo, nullptr))
        listo(false);
    Q_EMIT cerradoChanged();
    Q_EMIT documentoTerminado();
}

BrowserComponent::BrowserComponent(QObject *parent)
    : QObject(parent)
{
}

BrowserComponent *BrowserComponent::instance()
{
    // Lives as long as the application object, after every view has gone.
    static QPointer<BrowserComponent> component;
    if (!component)
        component = new BrowserComponent(QCoreApplication::instance());
    return component;
}

QString BrowserComponent::storageFolder()
{
    const QByteArray fromEnv = qgetenv("VECINARA_DATA_DIR");
    const QString base = !fromEnv.isEmpty()
        ? QString::fromLocal8Bit(fromEnv)
        : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
              + QStringLiteral("/Vecinara");
    return QDir(base).filePath(QStringLiteral("navegador"));
}

bool BrowserComponent::initialise(const QString &userAgent)
{
    if (!QCoreApplication::instance())
        return false;
    m_terminado = false;
    if (m_profile)
        return true;

    const QString folder = storageFolder();
    if (!QDir().mkpath(folder))
        return false;
    auto *profile = new QQuickWebEngineProfile(this);
    // The folder before the name: naming the profile makes it a disk profile at once, and
    // without its folder it would start one in the default place (History, preferences).
    profile->setPersistentStoragePath(folder);
    profile->setStorageName(QStringLiteral("Vecinara"));
    profile->setOffTheRecord(false);
    profile->setCachePath(QDir(folder).filePath(QStringLiteral("cache")));
    profile->setHttpCacheType(QQuickWebEngineProfile::DiskHttpCache);
    // As a browser does: cookies with a lifetime are kept on disk, session cookies end with the
    // program (a sign-in without "remember me" does not outlive it).
    profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::AllowPersistentCookies);
    profile->setHttpUserAgent(userAgent);
    // The page channel is each view's own document script (CefWebviewLogica): Qt 6.4 leaves a
    // profile's scripts out of a page process started again after a crash.
    m_profile = profile;
    Q_EMIT perfilChanged();
    return true;
}

Navegador *BrowserComponent::nuevoNavegador(QObject *owner)
{
    auto *navegador = new Navegador(owner);
    m_navegadores.removeAll(nullptr);
    m_navegadores.append(navegador);
    return navegador;
}

void BrowserComponent::crear(Navegador *navegador, const QString &direccion,
                             std::function<void(bool)> listo)
{
    if (!navegador || !initialised()) {
        listo(false);
        return;
    }
    navegador->crear(direccion, std::move(listo));
}

void BrowserComponent::registrarCanales(Navegador *navegador, const QStringList &nombres)
{
    if (navegador)
        navegador->registrarCanales(nombres);
}

void BrowserComponent::ejecutarScript(Navegador *navegador, const QString &script,
                                      std::function<void(bool)> aceptado)
{
    if (!navegador) {
        aceptado(false);
        return;
    }
    navegador->ejecutar(script, std::move(aceptado));
}

void BrowserComponent::reload(Navegador *navegador)
{
    if (navegador)
        navegador->recargar();
}

void BrowserComponent::close(Navegador *navegador)
{
    if (navegador)
        navegador->cerrar();
}

void BrowserComponent::quit()
{
    m_terminado = true;
    const auto navegadores = std::exchange(m_navegadores, {});
    for (const QPointer<Navegador> &navegador : navegadores) {
        if (navegador)
            navegador->cerrar();
    }
}

void BrowserComponent::setCookie(const QUrl &origin, const QString &name, const QString &value,
                                 std::function<void(bool ok)> done)
{
    const QString host = origin.host();
    if (!m_profile || m_terminado || host.isEmpty() || name.isEmpty()) {
        done(false);
        return;
    }
    QWebEngineCookieStore *store = m_profile->cookieStore();

    // Host-only: no domain on the cookie, the origin tells the store whose it is.
    QNetworkCookie cookie(name.toUtf8(), value.toUtf8());
    cookie.setPath(QStringLiteral("/"));
    cookie.setSecure(origin.scheme() == QLatin1String("https"));
    cookie.setHttpOnly(false);

    struct Espera {
        std::function<void(bool)> done;
        QMetaObject::Connection conexion;
    };
    auto espera = std::make_shared<Espera>();
    espera->done = std::move(done);
    auto terminar = [espera](bool ok) {
        if (!espera->done)
            return;
        QObject::disconnect(espera->conexion);
        std::exchange(espera->done, nullptr)(ok);
    };
    espera->conexion = connect(store, &QWebEngineCookieStore::cookieAdded, this,
                               [terminar, cookie, host](const QNetworkCookie &added) {
        QString domain = added.domain();
        if (domain.startsWith(QLatin1Char('.')))
            return; // a domain cookie of the same name is not ours
        if (added.name() == cookie.name() && added.value() == cookie.value()
            && domain.compare(host, Qt::CaseInsensitive) == 0)
            terminar(true);
    });
    QTimer::singleShot(kCookieWaitMs, this, [terminar] { terminar(false); });

    QUrl origen;
    origen.setScheme(origin.scheme());
    origen.setHost(host);
    origen.setPort(origin.port());
    store->setCookie(cookie, origen);
}

QList<Navegador *> BrowserComponent::navegadores() const
{
    QList<Navegador *> abiertos;
    for (const QPointer<Navegador> &n : m_navegadores) {
        if (n && !n->cerrado())
            abiertos.append(n);
    }
    return abiertos;
}
