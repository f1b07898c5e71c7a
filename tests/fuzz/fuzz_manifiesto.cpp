// SPDX-License-Identifier: MIT
// The update manifest as the server answers it. The input's first line is the Content-Type
// header, the rest is the body; an input without a line break is a body without the header.
#include "comprobar.h"

#include "update/update_info.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray entrada(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype salto = entrada.indexOf('\n');
    const QByteArray tipo = salto < 0 ? QByteArray() : entrada.left(salto);
    const QByteArray cuerpo = salto < 0 ? entrada : entrada.mid(salto + 1);

    const std::optional<UpdateInfo> info = UpdateInfo::fromManifest(cuerpo, tipo);
    if (!info)
        return 0;
    FUZZ_CHECK(!info->url().isEmpty());
    for (const char *idioma : { "es", "en", "it", "xx" }) {
        const std::optional<QString> notas = info->notasPara(QLatin1String(idioma));
        FUZZ_CHECK(!notas || (!notas->isEmpty() && *notas == notas->trimmed()));
    }
    // What the publisher's signature covers: five lines, whatever the manifest holds.
    if (const std::optional<QByteArray> declaracion = info->declaracion())
        FUZZ_CHECK(declaracion->count('\n') == 5 && declaracion->endsWith('\n'));
    // A page handed to the browser is a web address.
    if (const std::optional<QUrl> pagina = info->page())
        FUZZ_CHECK(pagina->scheme() == QLatin1String("https")
            || pagina->scheme() == QLatin1String("http"));
    // The installer is stored under this name: it must stay inside its folder.
    const QString nombre = info->nombreFichero();
    FUZZ_CHECK(!nombre.isEmpty() && nombre != QLatin1String(".") && nombre != QLatin1String(".."));
    FUZZ_CHECK(!nombre.contains(QLatin1Char('/')) && !nombre.contains(QLatin1Char('\\')));
    return 0;
}
