// SPDX-License-Identifier: MIT
#include "descargas.h"

#include "i18n/traducciones_provider.h"
#include "web/downloads/archivo_descarga.h"
#include "web/downloads/escritorio_archivos.h"
#include "web/downloads/nombre_descarga.h"
#include "web/politica/politica_pagina.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QQuickWebEngineProfile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThreadPool>
#include <QWebEngineDownloadRequest>

#include <utility>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// The profile's signal names the Quick request, whose header is private; it is a
// QWebEngineDownloadRequest, and is handled as one.
Q_DECLARE_OPAQUE_POINTER(QQuickWebEngineDownloadRequest *)

Q_LOGGING_CATEGORY(lcDescargas, "vecinara.downloads")

namespace {

// Our own reasons for a failure: the file could not be made in the download folder; too many
// downloads were running or waiting.
constexpr int kMotivoArchivo = -1;
constexpr int kMotivoDemasiadas = -2;

// How often the speed shown is measured again.
constexpr qint64 kMuestraMs = 1000;

// The longest file name the folder's file system takes, in bytes.
int limiteNombre(const QString &carpeta)
{
#ifdef Q_OS_UNIX
    const long limite = ::pathconf(QFile::encodeName(carpeta).constData(), _PC_NAME_MAX);
    if (limite > 0)
        return int(qMin<long>(limite, 255));
#else
    Q_UNUSED(carpeta)
#endif
    return 255;
}

// What the page or the server named the file; empty when neither did.
QString nombrePropuesto(const QWebEngineDownloadRequest *peticion)
{
    QString nombre = peticion->suggestedFileName();
    // Qt's own stand-in when Chromium had no name at all: no name.
    if (nombre.section(QLatin1Char('.'), 0, 0) == QLatin1String("qwe_download"))
        return {};
    // A blob: or data: address ends in an identifier or in the data itself, not in a name.
    const QUrl url = peticion->url();
    const QString esquema = url.scheme();
    if ((esquema == QLatin1String("blob") || esquema == QLatin1String("data"))
        && (nombre == url.fileName() || url.toString().endsWith(nombre)))
        return {};
    return nombre;
}

// Reports a failure without the address's query, which may carry a token.
QString sinConsulta(const QUrl &url)
{
    if (url.scheme() == QLatin1String("data"))
        return QStringLiteral("data:");
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toDisplayString();
}

} // namespace

Descargas::Descargas(QObject *parent)
    : QAbstractListModel(parent)
    , m_ejecucion(QString::number(QRandomGenerator::global()->generate(), 16))
{
    m_cierre.setSingleShot(true);
    m_cierre.setInterval(kCierreMs);
    connect(&m_cierre, &QTimer::timeout, this, [this] { setAbierto(false); });
}

Descargas::~Descargas()
{
    // Ending the program ends its downloads: no partial file stays behind.
    for (Descarga &d : m_descargas) {
        if (d.estado != EnCurso)
            continue;
        if (d.peticion) {
            d.peticion->disconnect(this);
            d.peticion->cancel();
        }
        borrarRestos(d);
    }
}

Descargas *Descargas::instance()
{
    // One per process, like the profile whose downloads it takes.
    static QPointer<Descargas> descargas;
    if (!descargas)
        descargas = new Descargas(QCoreApplication::instance());
    return descargas;
}

QString Descargas::carpeta()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

void Descargas::instalar(QQuickWebEngineProfile *perfil)
{
    if (!perfil || m_perfiles.contains(perfil))
        return;
    m_perfiles.append(perfil);
    connect(perfil, &QQuickWebEngineProfile::downloadRequested, this,
        [this](QQuickWebEngineDownloadRequest *peticion) {
            recibir(
                qobject_cast<QWebEngineDownloadRequest *>(reinterpret_cast<QObject *>(peticion)));
        });
    if (!m_marcaPerfil.isEmpty())
        return;
    // The profile has one program at a time: what an earlier run of it left half written is
    // its own, and goes. Looked for away from the screen, as the download folder may be large.
    const QString almacen = perfil->persistentStoragePath();
    m_marcaPerfil = almacen.isEmpty() ? m_ejecucion : ArchivoDescarga::marcaPerfil(almacen);
    if (almacen.isEmpty())
        return;
    QThreadPool::globalInstance()->start(
        [carpeta = carpeta(), marca = m_marcaPerfil, ejecucion = m_ejecucion] {
            const int barridos = ArchivoDescarga::barrerParciales(carpeta, marca, ejecucion);
            if (barridos > 0)
                qCInfo(lcDescargas) << "removed" << barridos << "partial files of earlier runs";
        });
}

void Descargas::setTraducciones(TraduccionesProvider *traducciones)
{
    if (m_traducciones == traducciones)
        return;
    if (m_traducciones)
        m_traducciones->disconnect(this);
    m_traducciones = traducciones;
    if (traducciones) {
        connect(traducciones, &TraduccionesProvider::idiomaChanged, this, [this] {
            if (!m_descargas.isEmpty())
                Q_EMIT dataChanged(index(0), index(int(m_descargas.size()) - 1), { DetalleRol });
        });
    }
}

QString Descargas::origenDe(const QWebEngineDownloadRequest *peticion)
{
    // The file's own address: Qt 6.4's request cannot tell the page safely (reading its view
    // crashes once that page has gone). A blob: or filesystem: address carries the origin of the
    // page that made it.
    QUrl url = peticion->url();
    while (url.host().isEmpty() && !url.scheme().isEmpty() && url.path().contains(u':'))
        url = QUrl(url.path());
    if (url.host().isEmpty())
        return url.scheme() + QLatin1Char(':');
    return url
        .adjusted(
            QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString();
}

void Descargas::recibir(QWebEngineDownloadRequest *peticion)
{
    if (!peticion || peticion->state() != QWebEngineDownloadRequest::DownloadRequested)
        return;

    // Chromium resumes a download that broke off on its own and asks again for it: it goes on in
    // the same row, into the same temporary file.
    for (int fila = 0; fila < m_descargas.size(); ++fila) {
        Descarga &d = m_descargas[fila];
        if (d.estado != EnCurso || d.idNavegador != peticion->id() || d.peticion == peticion)
            continue;
        if (d.peticion)
            d.peticion->disconnect(this);
        d.peticion = peticion;
        seguir(d);
        return;
    }

    const QString origen = origenDe(peticion);
    // A click or key in the panel (the answer to the question above all, after which the
    // keyboard stays there until the user goes back to the page) is the user's, but it asked the
    // page for nothing.
    const bool enElPanel = m_retenido;
    // Which view asked is not known either: the stricter one's rules.
    const PoliticaPagina::Pagina pagina { .origen = QUrl(origen),
        .superior = {},
        .vista = PoliticaPagina::Vista::Emergente,
        .marco = false,
        .accionReciente = AccionUsuario::reciente() && !enElPanel };
    if (!PoliticaPagina::permite(PoliticaPagina::Poder::DescargaSinPregunta, pagina)
        && !sinPregunta(origen)) {
        // Not accepted: Qt refuses it, and drops the request at once.
        qCInfo(lcDescargas) << "download refused without the user's leave:" << origen;
        return;
    }

    Descarga d;
    const bool guardable = preparar(d, peticion);
    // Answered before the panel is told: the first download loads the panel, and Chromium's
    // work on this thread would wait for it.
    if (guardable && enCurso() < kMaxEnCurso) {
        seguir(d);
    } else {
        d.estado = Fallida;
        d.motivo = guardable ? kMotivoDemasiadas : kMotivoArchivo;
    }
    admitir(d);
}

bool Descargas::preparar(Descarga &d, QWebEngineDownloadRequest *peticion)
{
    d.peticion = peticion;
    d.idNavegador = peticion->id();
    d.id = m_siguienteId++;
    d.carpeta = carpeta();
    d.total = peticion->totalBytes();
    d.reloj.start();
    d.limite = limiteNombre(d.carpeta);
    d.base = NombreDescarga::seguro(nombrePropuesto(peticion), peticion->mimeType(), d.limite);
    d.nombre = d.base;
    // Hidden and unique: no one takes it for the file while it is being written.
    d.temporal = ArchivoDescarga::nombreParcial(
        m_marcaPerfil, m_ejecucion, QString::number(QRandomGenerator::global()->generate64(), 16));
    return !d.carpeta.isEmpty() && QDir().mkpath(d.carpeta);
}

void Descargas::admitir(Descarga d)
{
    if (d.estado == EnCurso) {
        const QDir carpeta(d.carpeta);
        d.nombre = m_nombres[d.carpeta].reservar(
            d.base, [&](const QString &n) { return ArchivoDescarga::existe(carpeta.filePath(n)); },
            d.limite);
        if (d.nombre.isEmpty()) {
            d.nombre = d.base;
            if (d.peticion)
                d.peticion->cancel();
            d.estado = Fallida;
            d.motivo = kMotivoArchivo;
        }
    }
    const bool primera = !hayDescargas();
    // An ended one takes the place of the oldest ended one first: the list never grows past
    // its bound, not even for a moment.
    if (d.estado != EnCurso)
        recortar(1);
    beginInsertRows({}, 0, 0);
    m_descargas.prepend(d);
    endInsertRows();
    if (primera)
        Q_EMIT hayDescargasChanged();
    setAbierto(true);

    if (d.estado == Fallida) {
        fallar(m_descargas.first(), d.motivo);
        return;
    }
    Q_EMIT enCursoChanged();
    revisarCierre();
    recortar();
    // Whatever the request reported while it had no row yet.
    actualizar(d.id);
}

bool Descargas::sinPregunta(const QString &origen)
{
    // As a browser does: a download that comes by itself goes on, but one more soon after (from
    // anywhere: a page may spread its files over many servers) asks about its site first; the
    // answer holds for the run. While the user is asked, such downloads are refused: a request is
    // answered at once or lost, and one held accepted and paused would keep a connection to the
    // site's server.
    const bool seguida = m_ultimaSinAccion.isValid() && m_ultimaSinAccion.elapsed() < kSeguidaMs;
    m_ultimaSinAccion.start();
    switch (m_permisos.value(origen, Permiso::Ninguno)) {
    case Permiso::Permitido:
        return true;
    case Permiso::Bloqueado:
    case Permiso::Preguntando:
        return false;
    case Permiso::Ninguno:
        break;
    }
    if (!seguida)
        return true;
    // One question at a time; another site's downloads meanwhile are refused without one.
    if (m_pregunta.isEmpty()) {
        m_permisos.insert(origen, Permiso::Preguntando);
        m_pregunta = origen;
        Q_EMIT preguntaChanged();
        if (m_descargas.isEmpty())
            Q_EMIT hayDescargasChanged();
        setAbierto(true);
    }
    return false;
}

QString Descargas::sitioPregunta() const
{
    const QUrl url(m_pregunta);
    return url.host().isEmpty() ? m_pregunta : url.host();
}

void Descargas::responder(bool permitir)
{
    if (m_pregunta.isEmpty())
        return;
    const QString origen = std::exchange(m_pregunta, QString());
    m_permisos[origen] = permitir ? Permiso::Permitido : Permiso::Bloqueado;
    qCInfo(lcDescargas) << (permitir ? "several downloads allowed for" : "downloads blocked for")
                        << origen;
    Q_EMIT preguntaChanged();
    if (m_descargas.isEmpty())
        Q_EMIT hayDescargasChanged();
    revisarCierre();
}

void Descargas::seguir(const Descarga &d)
{
    QWebEngineDownloadRequest *peticion = d.peticion;
    const quint32 id = d.id;
    connect(peticion, &QWebEngineDownloadRequest::receivedBytesChanged, this,
        [this, id] { actualizar(id); });
    connect(peticion, &QWebEngineDownloadRequest::totalBytesChanged, this,
        [this, id] { actualizar(id); });
    connect(
        peticion, &QWebEngineDownloadRequest::stateChanged, this, [this, id] { actualizar(id); });
    connect(peticion, &QObject::destroyed, this, [this, id] { actualizar(id); });
    peticion->setDownloadDirectory(d.carpeta);
    peticion->setDownloadFileName(d.temporal);
    peticion->accept();
}

int Descargas::filaDe(quint32 id) const
{
    for (int i = 0; i < m_descargas.size(); ++i) {
        if (m_descargas.at(i).id == id)
            return i;
    }
    return -1;
}

void Descargas::actualizar(quint32 id)
{
    const int fila = filaDe(id);
    if (fila < 0)
        return;
    Descarga &d = m_descargas[fila];
    if (d.estado != EnCurso) {
        // Chromium may drop its own partial file after it reported the end.
        borrarRestos(d);
        return;
    }
    QWebEngineDownloadRequest *peticion = d.peticion;
    if (!peticion) {
        fallar(d, QWebEngineDownloadRequest::NetworkFailed);
        return;
    }
    d.recibidos = peticion->receivedBytes();
    d.total = peticion->totalBytes();
    const qint64 ahora = d.reloj.elapsed();
    if (ahora - d.muestraMs >= kMuestraMs || d.muestraMs == 0) {
        if (ahora > d.muestraMs)
            d.velocidad = (d.recibidos - d.muestraBytes) * 1000 / (ahora - d.muestraMs);
        d.muestraMs = ahora;
        d.muestraBytes = d.recibidos;
    }
    switch (peticion->state()) {
    case QWebEngineDownloadRequest::DownloadCompleted:
        terminar(d);
        return;
    case QWebEngineDownloadRequest::DownloadCancelled: {
        d.estado = Cancelada;
        borrarRestos(d);
        qCInfo(lcDescargas) << "download cancelled:" << sinConsulta(peticion->url());
        const QString carpeta = d.carpeta;
        const QString nombre = d.nombre;
        cambiarFila(fila);
        alTerminar(carpeta, nombre);
        return;
    }
    case QWebEngineDownloadRequest::DownloadInterrupted: {
        // Ended for good before Chromium is told: it would keep the partial file to resume it.
        fallar(d, peticion->interruptReason());
        peticion->cancel();
        return;
    }
    default:
        break;
    }
    cambiarFila(fila);
}

void Descargas::terminar(Descarga &d)
{
    const QDir carpeta(d.carpeta);
    const QString temporal = carpeta.filePath(d.temporal);
    // Taken in one step that never replaces nor writes through what has the name: a file or a
    // link that came meanwhile keeps it, and the download takes the next free one.
    for (int intento = 0; intento < 1000 && !d.nombre.isEmpty(); ++intento) {
        const QString destino = carpeta.filePath(d.nombre);
        switch (ArchivoDescarga::publicar(temporal, destino)) {
        case ArchivoDescarga::Publicado::Hecho: {
            d.ruta = destino;
            d.estado = Terminada;
            d.programa = NombreDescarga::esPrograma(destino);
            d.total = QFileInfo(destino).size();
            d.recibidos = d.total;
            const QString nombre = d.nombre;
            cambiarFila(filaDe(d.id));
            alTerminar(d.carpeta, nombre);
            return;
        }
        case ArchivoDescarga::Publicado::Ocupado: {
            NombreDescarga::NombresLibres &nombres = m_nombres[d.carpeta];
            nombres.soltar(d.nombre);
            d.nombre = nombres.reservar(
                d.base,
                [&](const QString &n) { return ArchivoDescarga::existe(carpeta.filePath(n)); },
                d.limite);
            continue;
        }
        case ArchivoDescarga::Publicado::Fallo:
            break;
        }
        break;
    }
    if (d.nombre.isEmpty())
        d.nombre = d.base;
    fallar(d, kMotivoArchivo);
}

void Descargas::fallar(Descarga &d, int motivo)
{
    const bool estabaEnCurso = d.estado == EnCurso;
    d.estado = Fallida;
    d.motivo = motivo;
    d.ruta.clear();
    borrarRestos(d);
    const char *nombre = motivo == kMotivoArchivo ? "FileNotSaved"
        : motivo == kMotivoDemasiadas
        ? "TooManyDownloads"
        : QMetaEnum::fromType<QWebEngineDownloadRequest::DownloadInterruptReason>().valueToKey(
            motivo);
    qCWarning(lcDescargas) << "download failed:"
                           << (nombre ? QByteArray(nombre) : QByteArray::number(motivo))
                           << (d.peticion ? sinConsulta(d.peticion->url()) : QString());
    const QString carpeta = d.carpeta;
    const QString planeado = d.nombre;
    cambiarFila(filaDe(d.id));
    if (estabaEnCurso)
        alTerminar(carpeta, planeado);
    else
        recortar();
}

void Descargas::alTerminar(const QString &carpeta, const QString &nombre)
{
    // Saved under it (the file now holds it) or given up.
    if (m_nombres.contains(carpeta))
        m_nombres[carpeta].soltar(nombre);
    Q_EMIT enCursoChanged();
    recortar();
    revisarCierre();
}

void Descargas::recortar(int sitio)
{
    qsizetype terminadas = std::count_if(m_descargas.cbegin(), m_descargas.cend(),
        [](const Descarga &d) { return d.estado != EnCurso; });
    const qsizetype maximo = kMaxTerminadas - sitio;
    for (qsizetype i = m_descargas.size() - 1; i >= 0 && terminadas > maximo; --i) {
        if (m_descargas.at(i).estado == EnCurso)
            continue;
        beginRemoveRows({}, int(i), int(i));
        m_descargas.removeAt(i);
        endRemoveRows();
        --terminadas;
    }
}

void Descargas::borrarRestos(const Descarga &d)
{
    if (d.carpeta.isEmpty() || d.temporal.isEmpty())
        return;
    // The temporary name and whatever Chromium made from it while writing.
    QDir carpeta(d.carpeta);
    const QStringList restos = carpeta.entryList(
        { d.temporal + QLatin1Char('*') }, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &resto : restos)
        carpeta.remove(resto);
}

void Descargas::cambiarFila(int fila)
{
    if (fila >= 0)
        Q_EMIT dataChanged(index(fila), index(fila));
}

int Descargas::enCurso() const
{
    return int(std::count_if(m_descargas.cbegin(), m_descargas.cend(),
        [](const Descarga &d) { return d.estado == EnCurso; }));
}

void Descargas::setAbierto(bool abierto)
{
    if (m_abierto != abierto) {
        m_abierto = abierto;
        Q_EMIT abiertoChanged();
    }
    revisarCierre();
}

void Descargas::setRetenido(bool retenido)
{
    if (m_retenido != retenido) {
        m_retenido = retenido;
        Q_EMIT retenidoChanged();
    }
    revisarCierre();
}

void Descargas::setEsperaCierre(int ms)
{
    m_cierre.setInterval(ms);
}

void Descargas::revisarCierre()
{
    // As a browser's download bubble: it goes once nothing runs, nothing is asked, and neither
    // the pointer nor the keyboard is in it; the wait starts again each time that comes true.
    const bool cerrar = m_abierto && !m_retenido && m_pregunta.isEmpty() && enCurso() == 0;
    if (!cerrar)
        m_cierre.stop();
    else if (!m_cierre.isActive())
        m_cierre.start();
}

void Descargas::cancelar(int fila)
{
    if (fila < 0 || fila >= m_descargas.size())
        return;
    Descarga &d = m_descargas[fila];
    if (d.estado != EnCurso)
        return;
    // Chromium reports the end once it has stopped writing; only then is the rest removed.
    if (d.peticion) {
        d.peticion->cancel();
        return;
    }
    d.estado = Cancelada;
    borrarRestos(d);
    cambiarFila(fila);
    alTerminar(d.carpeta, d.nombre);
}

void Descargas::abrir(int fila)
{
    if (fila < 0 || fila >= m_descargas.size())
        return;
    const Descarga &d = m_descargas.at(fila);
    EscritorioArchivos *escritorio = Services::escritorioArchivos();
    if (d.estado != Terminada || !escritorio || !QFileInfo::exists(d.ruta))
        return;
    // Looked at again: the file may have changed since it was saved. A program is never run
    // from here, only shown.
    if (d.programa || NombreDescarga::esPrograma(d.ruta))
        escritorio->mostrarEnCarpeta(d.ruta);
    else
        escritorio->abrir(d.ruta);
}

void Descargas::mostrarEnCarpeta(int fila)
{
    if (fila < 0 || fila >= m_descargas.size())
        return;
    const Descarga &d = m_descargas.at(fila);
    EscritorioArchivos *escritorio = Services::escritorioArchivos();
    if (!escritorio)
        return;
    if (d.estado == Terminada && QFileInfo::exists(d.ruta))
        escritorio->mostrarEnCarpeta(d.ruta);
    else if (!d.carpeta.isEmpty())
        escritorio->abrir(d.carpeta);
}

int Descargas::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_descargas.size());
}

QVariant Descargas::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_descargas.size())
        return {};
    const Descarga &d = m_descargas.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NombreRol:
        return d.nombre;
    case EstadoRol:
        return int(d.estado);
    case DetalleRol:
        return detalle(d);
    case ProgresoRol:
        if (d.estado == Terminada)
            return 1.0;
        return d.total > 0 ? qBound(0.0, double(d.recibidos) / double(d.total), 1.0) : -1.0;
    case RutaRol:
        return d.ruta;
    case EsProgramaRol:
        return d.programa;
    default:
        return {};
    }
}

QHash<int, QByteArray> Descargas::roleNames() const
{
    return {
        { NombreRol, "nombre" },
        { EstadoRol, "estado" },
        { DetalleRol, "detalle" },
        { ProgresoRol, "progreso" },
        { RutaRol, "ruta" },
        { EsProgramaRol, "esPrograma" },
    };
}

QString Descargas::texto(const char *clave) const
{
    return m_traducciones ? m_traducciones->texto(QLatin1String(clave)) : QString();
}

QString Descargas::detalle(const Descarga &d) const
{
    const QLocale locale(m_traducciones ? m_traducciones->idioma() : QStringLiteral("es"));
    auto tamano = [&locale](qint64 bytes) {
        return locale.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
    };
    switch (d.estado) {
    case Terminada:
        return tamano(d.total);
    case Cancelada:
        return texto("descargas_cancelada");
    case Fallida:
        switch (d.motivo) {
        case QWebEngineDownloadRequest::FileNoSpace:
        case QWebEngineDownloadRequest::FileTooLarge:
            return texto("descargas_error_espacio");
        case kMotivoDemasiadas:
            return texto("descargas_error_demasiadas");
        case kMotivoArchivo:
        case QWebEngineDownloadRequest::FileFailed:
        case QWebEngineDownloadRequest::FileAccessDenied:
        case QWebEngineDownloadRequest::FileNameTooLong:
        case QWebEngineDownloadRequest::FileTransientError:
            return texto("descargas_error_archivo");
        case QWebEngineDownloadRequest::FileBlocked:
        case QWebEngineDownloadRequest::FileVirusInfected:
        case QWebEngineDownloadRequest::FileSecurityCheckFailed:
            return texto("descargas_error_bloqueada");
        case QWebEngineDownloadRequest::ServerFailed:
        case QWebEngineDownloadRequest::ServerBadContent:
        case QWebEngineDownloadRequest::ServerUnauthorized:
        case QWebEngineDownloadRequest::ServerCertProblem:
        case QWebEngineDownloadRequest::ServerForbidden:
        case QWebEngineDownloadRequest::ServerUnreachable:
            return texto("descargas_error_servidor");
        default:
            return texto("descargas_error_red");
        }
    case EnCurso:
        break;
    }
    QString texto = d.total > 0 ? this->texto("descargas_de")
                                      .replace(QLatin1String("{recibidos}"), tamano(d.recibidos))
                                      .replace(QLatin1String("{total}"), tamano(d.total))
            + QStringLiteral(" · ")
            + this->texto("descargas_porcentaje")
                  .replace(QLatin1String("{n}"), locale.toString(int(d.recibidos * 100 / d.total)))
                                : tamano(d.recibidos);
    if (d.velocidad > 0)
        texto += QStringLiteral(" · ") + tamano(d.velocidad) + QStringLiteral("/s");
    return texto;
}
