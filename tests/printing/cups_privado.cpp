// SPDX-License-Identifier: MIT
#include "cups_privado.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cups/cups.h>

#include <memory>

#include <unistd.h>

namespace {

// Stored in the type of Conexion, so each connection is closed on whichever return path is taken.
// unique_ptr skips the deleter for a null pointer, so a failed connection needs no extra care.
struct CerrarConexion {
    void operator()(http_t *http) const { httpClose(http); }
};
using Conexion = std::unique_ptr<http_t, CerrarConexion>;

// Opens a new blocking connection on each call, giving up after 5000 ms. The server comes from
// cupsServer(), so CUPS_SERVER must be set first, as iniciar() does. The result is null on failure
// and callers have to test it.
Conexion conectar()
{
    return Conexion(httpConnect2(
        cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr));
}

// Escapes whatever a queue name holds that a URI cannot, and port 0 leaves the port out. The host
// only completes the name: the connection decides which scheduler gets the request.
QByteArray uriDeCola(const QString &cola)
{
    char uri[1024];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
        "/printers/%s", cola.toUtf8().constData());
    return uri;
}

} // namespace

CupsPrivado::~CupsPrivado()
{
    // This body runs before the members are destroyed, so the scheduler is stopped before m_dir
    // removes the folder it works in. It gets 10 seconds to end by itself before being killed.
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(10000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }
}

bool CupsPrivado::puedeIniciar()
{
    return geteuid() == 0;
}

bool CupsPrivado::iniciar()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString script = qEnvironmentVariable("VECINARA_SOURCE_DIR")
        + QStringLiteral("/tests/printing/cups-privado");
    m_cupsd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_cupsd.start(script, { carpeta() });
    if (!m_cupsd.waitForStarted(10000)) {
        m_error = QStringLiteral("cannot start %1").arg(script);
        return false;
    }
    // This process and everything it starts use the private scheduler and its client settings
    // only; libcups reads both when a thread first needs them.
    qputenv("CUPS_SERVER", (carpeta() + QStringLiteral("/cups.sock")).toUtf8());
    qputenv("CUPS_SERVERROOT", (carpeta() + QStringLiteral("/cliente")).toUtf8());
    // One budget of 30 seconds covers both waits below: for the socket to appear and for the queue
    // to be known.
    const QDeadlineTimer plazo(30000);
    while (!plazo.hasExpired()) {
        if (m_cupsd.state() == QProcess::NotRunning) {
            m_error = QStringLiteral("cupsd ended: %1").arg(QString::fromUtf8([&] {
                QFile log(carpeta() + QStringLiteral("/log/error_log"));
                return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
            }()));
            return false;
        }
        // The socket file alone does not prove readiness. The start counts as done once a
        // connection succeeds and the scheduler knows the queue "vecinara".
        if (QFile::exists(carpeta() + QStringLiteral("/cups.sock"))) {
            if (Conexion http = conectar()) {
                cups_dest_t *dest = cupsGetNamedDest(http.get(), "vecinara", nullptr);
                if (dest) {
                    cupsFreeDests(1, dest);
                    return true;
                }
            }
        }
        QThread::msleep(50);
    }
    m_error = QStringLiteral("cupsd did not answer");
    return false;
}

QList<int> CupsPrivado::trabajos(const QString &cola) const
{
    QList<int> ids;
    Conexion http = conectar();
    if (!http)
        return ids;
    cups_job_t *jobs = nullptr;
    // The 0 asks for the jobs of every user, not just this one's. On an error the count is -1, so
    // the loop does not run and the result is empty, as for a queue without jobs.
    const int n = cupsGetJobs2(http.get(), &jobs, cola.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < n; ++i)
        ids.append(jobs[i].id);
    cupsFreeJobs(n, jobs);
    std::sort(ids.begin(), ids.end());
    return ids;
}

QVariantMap CupsPrivado::atributos(int trabajo) const
{
    QVariantMap r;
    Conexion http = conectar();
    if (!http)
        return r;
    ipp_t *peticion = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[1024];
    httpAssembleURIf(
        HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", trabajo);
    ippAddString(peticion, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(
        peticion, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    // cupsDoRequest frees the request it is given, so only the response is left to delete here.
    ipp_t *respuesta = cupsDoRequest(http.get(), peticion, "/");
    if (!respuesta)
        return r;
    for (ipp_attribute_t *a = ippFirstAttribute(respuesta); a; a = ippNextAttribute(respuesta)) {
        // Separators between groups have no name, and the operation group describes the reply, not
        // the job. Both are left out.
        if (!ippGetName(a) || ippGetGroupTag(a) != IPP_TAG_JOB)
            continue;
        char valor[4096];
        ippAttributeString(a, valor, sizeof valor);
        r.insert(QString::fromUtf8(ippGetName(a)), QString::fromUtf8(valor));
    }
    ippDelete(respuesta);
    return r;
}

QByteArray CupsPrivado::documento(int trabajo) const
{
    // The id is padded to five digits: job 42 is read from "d00042-001", its first document.
    QFile f(carpeta() + QStringLiteral("/spool/d%1-001").arg(trabajo, 5, 10, QLatin1Char('0')));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool CupsPrivado::quitarCola(const QString &cola) const
{
    Conexion http = conectar();
    if (!http)
        return false;
    ipp_t *peticion = ippNewRequest(IPP_OP_CUPS_DELETE_PRINTER);
    ippAddString(peticion, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
        uriDeCola(cola).constData());
    ippDelete(cupsDoRequest(http.get(), peticion, "/admin/"));
    // Reads the status left by the request just made on this thread. Values up to this one are the
    // successful ones.
    return cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
}
