// SPDX-License-Identifier: MIT
#include "host_mostrado.h"

#include <QHostAddress>
#include <QStringList>

#include <libpsl.h>
#include <unicode/uscript.h>
#include <unicode/uset.h>
#include <unicode/uspoof.h>

#include <memory>

namespace HostMostrado {

namespace {

struct CierreComprobador {
    void operator()(USpoofChecker *c) const { uspoof_close(c); }
};
struct CierrePsl {
    void operator()(psl_ctx_t *p) const { psl_free(p); }
};

// ICU's spoof checker set up as a browser's address bar uses it: the highly restrictive level
// (one script, or Latin with the scripts written beside it in Japan, China or Korea), the
// characters recommended for identifiers (lower-case ASCII, digits and the hyphen besides), no
// invisible characters, no digits of two systems, no marks that hide a letter.
USpoofChecker *comprobador()
{
    static const std::unique_ptr<USpoofChecker, CierreComprobador> unico = [] {
        UErrorCode error = U_ZERO_ERROR;
        std::unique_ptr<USpoofChecker, CierreComprobador> c(uspoof_open(&error));
        if (U_FAILURE(error))
            return std::unique_ptr<USpoofChecker, CierreComprobador>();
        uspoof_setRestrictionLevel(c.get(), USPOOF_HIGHLY_RESTRICTIVE);
        uspoof_setChecks(c.get(),
            USPOOF_RESTRICTION_LEVEL | USPOOF_INVISIBLE | USPOOF_MIXED_NUMBERS
                | USPOOF_HIDDEN_OVERLAY | USPOOF_CHAR_LIMIT,
            &error);
        USet *permitidos = uset_cloneAsThawed(uspoof_getRecommendedSet(&error));
        if (U_FAILURE(error) || !permitidos)
            return std::unique_ptr<USpoofChecker, CierreComprobador>();
        uset_addRange(permitidos, 'a', 'z');
        uset_addRange(permitidos, '0', '9');
        uset_add(permitidos, '-');
        uset_freeze(permitidos);
        uspoof_setAllowedChars(c.get(), permitidos, &error);
        uset_close(permitidos);
        if (U_FAILURE(error))
            return std::unique_ptr<USpoofChecker, CierreComprobador>();
        return c;
    }();
    return unico.get();
}

// The public suffix list: the system's copy when it is newer than libpsl's own.
const psl_ctx_t *sufijos()
{
    static const std::unique_ptr<psl_ctx_t, CierrePsl> unico(psl_latest(nullptr));
    return unico ? unico.get() : psl_builtin();
}

const UChar *uchars(const QString &s)
{
    return reinterpret_cast<const UChar *>(s.utf16());
}

bool esAscii(QStringView s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// The script of a label's letters; Common when it has none of its own.
UScriptCode escritura(const QString &s)
{
    for (const char32_t c : s.toUcs4()) {
        UErrorCode error = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(UChar32(c), &error);
        if (U_SUCCESS(error) && script != USCRIPT_COMMON && script != USCRIPT_INHERITED)
            return script;
    }
    return USCRIPT_COMMON;
}

// A label's Unicode form; as it came when it is no punycode or cannot be decoded.
QString decodificada(const QString &ascii)
{
    if (!ascii.startsWith(QLatin1String("xn--")))
        return ascii;
    const QString unicode = QUrl::fromAce(ascii.toLatin1(), QUrl::IgnoreIDNWhitelist);
    // A label Qt cannot decode comes back unchanged.
    return unicode.isEmpty() ? ascii : unicode;
}

// A label as shown: its Unicode form when that is safe, else as it came (ASCII).
QString mostrada(const QString &ascii, const QString &tld)
{
    const QString unicode = decodificada(ascii);
    return unicode != ascii && unicodeSeguro(unicode, tld) ? unicode : ascii;
}

bool esDireccionIp(const QString &host)
{
    return host.contains(QLatin1Char(':')) || !QHostAddress(host).isNull();
}

int puertoPropio(const QString &esquema)
{
    if (esquema == QLatin1String("http") || esquema == QLatin1String("ws"))
        return 80;
    if (esquema == QLatin1String("https") || esquema == QLatin1String("wss"))
        return 443;
    return -1;
}

} // namespace

bool unicodeSeguro(const QString &etiqueta, const QString &tld)
{
    if (esAscii(etiqueta))
        return true;
    USpoofChecker *c = comprobador();
    if (!c)
        return false;
    UErrorCode error = U_ZERO_ERROR;
    const int32_t fallos
        = uspoof_check2(c, uchars(etiqueta), int32_t(etiqueta.size()), nullptr, &error);
    if (U_FAILURE(error) || fallos != 0)
        return false;
    // Made only of letters that look like ASCII ones ("аррӏе" in Cyrillic): it would read as
    // another, ASCII, name. Under a top-level domain of its own script it is just a word there.
    UChar esqueleto[256];
    error = U_ZERO_ERROR;
    const int32_t largo = uspoof_getSkeleton(c, 0, uchars(etiqueta), int32_t(etiqueta.size()),
        esqueleto, int32_t(std::size(esqueleto)), &error);
    if (U_FAILURE(error))
        return false;
    const bool pareceAscii
        = std::all_of(esqueleto, esqueleto + largo, [](UChar u) { return u < 0x80; });
    if (!pareceAscii)
        return true;
    return !esAscii(tld) && escritura(tld) == escritura(etiqueta);
}

Partes partes(const QUrl &url)
{
    const QString ascii = url.host(QUrl::FullyEncoded).toLower();
    if (ascii.isEmpty())
        return {};
    Partes r;
    const int puerto = url.port();
    if (puerto >= 0 && puerto != puertoPropio(url.scheme().toLower()))
        r.puerto = QLatin1Char(':') + QString::number(puerto);
    if (esDireccionIp(ascii)) {
        r.dominio = ascii.contains(QLatin1Char(':')) ? QLatin1Char('[') + ascii + QLatin1Char(']')
                                                     : ascii;
        return r;
    }
    // A name written with its final dot keeps it, outside the labels.
    QString nombre = ascii;
    const bool puntoFinal = nombre.endsWith(QLatin1Char('.'));
    if (puntoFinal)
        nombre.chop(1);
    const QStringList etiquetas = nombre.split(QLatin1Char('.'));
    // The top-level domain is judged on its own; the labels under it by its script too.
    const QString tld = decodificada(etiquetas.constLast());
    QStringList vistas;
    for (qsizetype i = 0; i < etiquetas.size(); ++i)
        vistas.append(mostrada(etiquetas.at(i), i + 1 < etiquetas.size() ? tld : QString()));

    const QByteArray utf8 = nombre.toUtf8();
    const char *registrable = psl_registrable_domain(sufijos(), utf8.constData());
    const qsizetype enDominio
        = registrable ? QByteArrayView(registrable).count('.') + 1 : vistas.size();
    const qsizetype corte = std::max<qsizetype>(0, vistas.size() - enDominio);
    r.dominio = vistas.mid(corte).join(QLatin1Char('.'));
    if (corte > 0)
        r.subdominio = vistas.first(corte).join(QLatin1Char('.')) + QLatin1Char('.');
    if (puntoFinal)
        r.dominio += QLatin1Char('.');
    return r;
}

QString host(const QUrl &url)
{
    return partes(url).host();
}

QString sitio(const QUrl &url)
{
    return partes(url).sitio();
}

QString sitioRecortado(const QUrl &url, qsizetype maximo)
{
    const Partes p = partes(url);
    const QString entero = p.sitio();
    if (entero.size() <= maximo || p.subdominio.isEmpty())
        return entero;
    const QString fijo = p.dominio + p.puerto;
    const qsizetype caben = std::max<qsizetype>(0, maximo - fijo.size() - 1);
    qsizetype desde = p.subdominio.size() - caben;
    // Never the second half of a pair.
    if (desde < p.subdominio.size() && p.subdominio.at(desde).isLowSurrogate())
        ++desde;
    return QChar(0x2026) + p.subdominio.mid(desde) + fijo;
}

} // namespace HostMostrado
