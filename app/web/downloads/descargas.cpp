// SPDX-License-Identifier: MIT
#include "descargas.h"

#include "i18n/traducciones_provider.h"
#include "web/downloads/escritorio_archivos.h"
#include "web/downloads/nombre_descarga.h"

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
#include <QWebEngineDownloadRequest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// The profile's signal names the Quick request, whose header is private; it is a
// QWebEngineDownloadRequest, and is handled as one.
Q_DECLARE_OPAQUE_POINTER(QQuickWebEngineDownloadRequest *)

Q_LOGGING_CATEGORY(lcDescargas, "vecinara.downloads")

namespace {

// Our own reason for a failure: the file could not be made in the download folder.
constexpr int kMotivoArchivo = -1;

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
{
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

bool Descargas::nombreOcupado(const QString &carpeta, const QString &nombre) const
{
    if (QFileInfo::exists(QDir(carpeta).filePath(nombre)))
        return true;
    // Nor the name another running download is to take.
    for (const Descarga &d : m_descargas) {
        if (d.estado == EnCurso && d.carpeta == carpeta
            && d.nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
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

    Descarga d;
    d.peticion = peticion;
    d.idNavegador = peticion->id();
    d.id = m_siguienteId++;
    d.carpeta = carpeta();
    d.total = peticion->totalBytes();
    d.reloj.start();
    const int limite = limiteNombre(d.carpeta);
    const QString seguro
        = NombreDescarga::seguro(nombrePropuesto(peticion), peticion->mimeType(), limite);
    const bool hayCarpeta = !d.carpeta.isEmpty() && QDir().mkpath(d.carpeta);
    if (hayCarpeta) {
        d.nombre = NombreDescarga::libre(
            seguro, [&](const QString &n) { return nombreOcupado(d.carpeta, n); }, limite);
    }
    // Hidden and unique: no one takes it for the file while it is being written.
    d.temporal = QStringLiteral(".vecinara-%1.parcial")
                     .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));

    const bool guardable = hayCarpeta && !d.nombre.isEmpty();
    // Answered before the panel is told: the first download loads the panel, and Chromium's
    // work on this thread would wait for it.
    if (guardable) {
        seguir(d);
    } else {
        if (d.nombre.isEmpty())
            d.nombre = seguro;
        peticion->cancel();
    }

    beginInsertRows({}, 0, 0);
    m_descargas.prepend(d);
    endInsertRows();
    if (m_descargas.size() == 1)
        Q_EMIT hayDescargasChanged();
    setAbierto(true);

    if (!guardable) {
        fallar(m_descargas.first(), kMotivoArchivo);
        return;
    }
    Q_EMIT enCursoChanged();
    // Whatever the request reported while it had no row yet.
    actualizar(d.id);
}

void Descargas::seguir(Descarga &d)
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
    case QWebEngineDownloadRequest::DownloadCancelled:
        d.estado = Cancelada;
        borrarRestos(d);
        qCInfo(lcDescargas) << "download cancelled:" << sinConsulta(peticion->url());
        Q_EMIT enCursoChanged();
        break;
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
    const QString temporal = QDir(d.carpeta).filePath(d.temporal);
    // A file of that name may have come meanwhile: the next free one, never over it. Renaming
    // refuses an existing target, so a file that comes between the look and the move is safe.
    const int limite = limiteNombre(d.carpeta);
    for (int intento = 0; intento < 100; ++intento) {
        const QString nombre = NombreDescarga::libre(
            d.nombre,
            [&](const QString &n) { return QFileInfo::exists(QDir(d.carpeta).filePath(n)); },
            limite);
        if (nombre.isEmpty())
            break;
        const QString destino = QDir(d.carpeta).filePath(nombre);
        if (QFile::rename(temporal, destino)) {
            d.nombre = nombre;
            d.ruta = destino;
            d.estado = Terminada;
            d.programa = NombreDescarga::esPrograma(destino);
            d.total = QFileInfo(destino).size();
            d.recibidos = d.total;
            cambiarFila(filaDe(d.id));
            Q_EMIT enCursoChanged();
            return;
        }
        if (!QFileInfo::exists(destino) || !QFileInfo::exists(temporal))
            break;
    }
    fallar(d, kMotivoArchivo);
}

void Descargas::fallar(Descarga &d, int motivo)
{
    const bool estabaEnCurso = d.estado == EnCurso;
    d.estado = Fallida;
    d.motivo = motivo;
    d.ruta.clear();
    borrarRestos(d);
    const char *nombre = motivo == kMotivoArchivo
        ? "FileNotSaved"
        : QMetaEnum::fromType<QWebEngineDownloadRequest::DownloadInterruptReason>().valueToKey(
            motivo);
    qCWarning(lcDescargas) << "download failed:"
                           << (nombre ? QByteArray(nombre) : QByteArray::number(motivo))
                           << (d.peticion ? sinConsulta(d.peticion->url()) : QString());
    cambiarFila(filaDe(d.id));
    if (estabaEnCurso)
        Q_EMIT enCursoChanged();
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
    if (m_abierto == abierto)
        return;
    m_abierto = abierto;
    Q_EMIT abiertoChanged();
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
    Q_EMIT enCursoChanged();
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
