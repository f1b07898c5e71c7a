// SPDX-License-Identifier: MIT
// A message of the pop-up channel, cleaned and accepted as the main view does, and the address
// signed in as the main screen does before the pop-up opens (with a cookie store that answers at
// once, yes or no).
#include "comprobar.h"

#include "web/browser/mensaje_ventana.h"
#include "web/popup/pre_autenticacion.h"

#include <QUrl>

#include <algorithm>
#include <cstdint>

namespace {

const QUrl kDocumentos(QStringLiteral("https://docs.vecinara.com"));

struct Resultado {
    int respuestas = 0;
    QString destino;
    int cookies = 0;
};

Resultado preAutenticar(const QString &url, bool almacenAcepta)
{
    Resultado r;
    const FijarCookie fijar = [&r, almacenAcepta](const QUrl &origen, const QString &nombre,
                                  const QString &valor, std::function<void(bool)> hecho) {
        ++r.cookies;
        FUZZ_CHECK(origen == kDocumentos);
        FUZZ_CHECK(nombre == QLatin1String("auth_token"));
        FUZZ_CHECK(!valor.isEmpty());
        // The store reads "name=value" as a header line: the value must not bring attributes
        // or lines of its own.
        FUZZ_CHECK(std::none_of(valor.cbegin(), valor.cend(), [](QChar c) {
            return c.unicode() < 0x21 || c.unicode() >= 0x7f || c == QLatin1Char(';')
                || c == QLatin1Char(',');
        }));
        hecho(almacenAcepta);
    };
    preAutenticarEditor(url, kDocumentos, fijar, [&r](const QString &destino) {
        ++r.respuestas;
        r.destino = destino;
    });
    return r;
}

bool esPaginaWeb(const QString &direccion)
{
    const QUrl url(direccion, QUrl::StrictMode);
    return url.isValid()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString mensaje = textoDe(data, size);

    const QString limpio = MensajeVentana::limpio(mensaje);
    FUZZ_CHECK(!limpio.contains(QLatin1Char('"')));
    const QString direccion = MensajeVentana::direccion(mensaje);
    if (!direccion.isEmpty()) {
        FUZZ_CHECK(direccion == limpio);
        FUZZ_CHECK(direccion.startsWith(QLatin1String("http:"))
            || direccion.startsWith(QLatin1String("https:")));
        FUZZ_CHECK(!QUrl(direccion).host().isEmpty());
    }

    // Addresses reach the sign-in from the channel and from the browser's own window requests,
    // so every cleaned text goes there, not only the accepted ones.
    for (const bool acepta : { true, false }) {
        const Resultado r = preAutenticar(limpio, acepta);
        FUZZ_CHECK(r.respuestas == 1);
        FUZZ_CHECK(r.cookies <= 1);
        if (r.cookies == 0 || !acepta)
            FUZZ_CHECK(r.destino == limpio);
        else
            FUZZ_CHECK(esPaginaWeb(r.destino)); // signed in, the pop-up opens a web page only
    }
    return 0;
}
