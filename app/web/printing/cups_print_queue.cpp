// SPDX-License-Identifier: MIT
// The print queue on Linux: the PDF goes to the CUPS scheduler as it is, in one job, with the
// dialog's choices as job options. The scheduler and its filters turn it into what the printer
// speaks, at the printer's own resolution.
#include "cups_print_queue.h"

#include <cups/cups.h>

#include <memory>
#include <vector>

namespace {

// Large enough for few calls, small enough to keep the connection moving steadily.
constexpr qsizetype kTrozo = 1 << 20;

struct CerrarConexion {
    void operator()(http_t *http) const { httpClose(http); }
};
struct LiberarDestino {
    void operator()(cups_dest_t *destino) const { cupsFreeDests(1, destino); }
};

EnvioImpresion rechazado(const QString &motivo)
{
    return { false, motivo };
}

QString ultimoError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

// A stopped printer would keep the job without printing it, and the user would never learn
// why nothing came out: it is refused like a queue that takes no jobs.
std::optional<QString> motivoParaNoEnviar(const cups_dest_t &destino)
{
    const char *estado = cupsGetOption("printer-state", destino.num_options, destino.options);
    if (estado && QByteArray(estado).toInt() == IPP_PSTATE_STOPPED)
        return QStringLiteral("the printer is stopped");
    const char *acepta
        = cupsGetOption("printer-is-accepting-jobs", destino.num_options, destino.options);
    if (acepta && qstrcmp(acepta, "false") == 0)
        return QStringLiteral("the printer does not accept jobs");
    return std::nullopt;
}

} // namespace

EnvioImpresion CupsPrintQueue::enviar(
    const TrabajoImpresion &trabajo, const QString &nombre, const QByteArray &pdf)
{
    // Read on this thread: libcups keeps its server setting per thread.
    std::unique_ptr<http_t, CerrarConexion> http(httpConnect2(
        cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr));
    if (!http)
        return rechazado(QStringLiteral("no connection to the print server"));

    const QByteArray cola = trabajo.impresora.section(QLatin1Char('/'), 0, 0).toUtf8();
    const QByteArray instancia = trabajo.impresora.section(QLatin1Char('/'), 1).toUtf8();
    // No name would mean the default printer, which the user did not choose.
    if (cola.isEmpty())
        return rechazado(QStringLiteral("no printer chosen"));
    std::unique_ptr<cups_dest_t, LiberarDestino> destino(cupsGetNamedDest(
        http.get(), cola.constData(), instancia.isEmpty() ? nullptr : instancia.constData()));
    if (!destino)
        return rechazado(QStringLiteral("no such printer"));
    if (const auto motivo = motivoParaNoEnviar(*destino))
        return rechazado(*motivo);
    // The dialog's choices, over the destination's own defaults (as lp does).
    cups_option_t *opciones = nullptr;
    int cuantas = 0;
    for (const auto &[clave, valor] : opcionesDeTrabajo(trabajo))
        cuantas = cupsAddOption(clave.constData(), valor.constData(), cuantas, &opciones);
    for (int i = 0; i < destino->num_options; ++i) {
        const cups_option_t &propia = destino->options[i];
        if (!cupsGetOption(propia.name, cuantas, opciones))
            cuantas = cupsAddOption(propia.name, propia.value, cuantas, &opciones);
    }
    const QByteArray titulo = nombre.toUtf8();
    // The queue by name: the destination's full description is not needed to send a PDF, and
    // asking for it costs the scheduler as much as a small job.
    const int id
        = cupsCreateJob(http.get(), cola.constData(), titulo.constData(), cuantas, opciones);
    cupsFreeOptions(cuantas, opciones);
    if (id <= 0)
        return rechazado(ultimoError());

    const auto cancelar = [&](const QString &motivo) {
        cupsCancelDestJob(http.get(), destino.get(), id);
        return rechazado(motivo);
    };
    if (cupsStartDocument(http.get(), cola.constData(), id, titulo.constData(), CUPS_FORMAT_PDF, 1)
        != HTTP_STATUS_CONTINUE)
        return cancelar(ultimoError());
    for (qsizetype desde = 0; desde < pdf.size(); desde += kTrozo) {
        const qsizetype cuanto = std::min(kTrozo, pdf.size() - desde);
        if (cupsWriteRequestData(http.get(), pdf.constData() + desde, size_t(cuanto))
            != HTTP_STATUS_CONTINUE) {
            cupsFinishDocument(http.get(), cola.constData());
            return cancelar(ultimoError());
        }
    }
    if (cupsFinishDocument(http.get(), cola.constData()) > IPP_STATUS_OK_CONFLICTING)
        return cancelar(ultimoError());
    return { true, {} };
}

std::unique_ptr<PrintQueue> makePrintQueue()
{
    return std::make_unique<CupsPrintQueue>();
}
