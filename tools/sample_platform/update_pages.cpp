// SPDX-License-Identifier: MIT
// The platform's update manifest, a small demo installer and the release's page, so that the
// demo can show the whole update flow: offer, download with progress, verification, start and
// exit, or, for a program that installs nothing itself, the page to download it from. The
// release is signed with the repository's test key, as a publisher signs a real one: a
// statement of its platform, build, size and digest.
#include "release_signing.h"
#include "sample_sites.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A harmless installer: it only notes that it ran, in the user's temporary folder.
const QByteArray kInstalador = "#!/bin/sh\n"
                               "echo \"Vecinara demo installer ran at $(date)\" "
                               ">> \"${TMPDIR:-/tmp}/vecinara-demo-installer.log\"\n";

// What a server that was broken into serves instead: another program, published with its own
// digest beside the genuine release's signature, which the attacker cannot remake.
const QByteArray kInstaladorSustituido = "#!/bin/sh\n"
                                         "echo \"Replaced installer ran at $(date)\" "
                                         ">> \"${TMPDIR:-/tmp}/vecinara-replaced-installer.log\"\n";

} // namespace

void agregarPaginasActualizacion(TablaRutas &rutas, const Sitios &sitios, const Publicacion &p)
{
    if (p.build <= 0) {
        // No release published: the manifest is missing, as on a platform between releases.
        return;
    }
    const QString instalador = QStringLiteral("/downloads/vecinara-demo-installer.sh");
    const QByteArray servido = p.instaladorSustituido ? kInstaladorSustituido : kInstalador;
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(servido, QCryptographicHash::Sha256).toHex());
    const qint64 firmada = p.firmadaPara > 0 ? p.firmadaPara : p.build;
    // One entry for each platform, each signed for its own: the same installer serves both.
    QJsonObject plataformas;
    for (const QString &nombre : { QStringLiteral("windows"), QStringLiteral("linux") }) {
        plataformas.insert(nombre,
            QJsonObject { { QStringLiteral("url"), sitios.plataforma + instalador },
                { QStringLiteral("sha256"), digest }, { QStringLiteral("size"), servido.size() },
                { QStringLiteral("release_signature"),
                    FirmaPublicacion::firmarPublicacion(
                        nombre, firmada, kInstalador, FirmaPublicacion::claveDePrueba()) } });
    }
    const QJsonObject manifiesto { { QStringLiteral("version"), QStringLiteral("1.0.3") },
        { QStringLiteral("build"), p.build }, { QStringLiteral("mandatory"), false },
        { QStringLiteral("page"), sitios.plataforma + QStringLiteral("/downloads/") },
        { QStringLiteral("notes"),
            QJsonObject { { QStringLiteral("es"), QStringLiteral("Mejoras de estabilidad.") },
                { QStringLiteral("en"), QStringLiteral("Stability improvements.") },
                { QStringLiteral("it"), QStringLiteral("Miglioramenti di stabilità.") } } },
        { QStringLiteral("platforms"), plataformas } };
    const QByteArray json = QJsonDocument(manifiesto).toJson();
    rutas.exacta(QStringLiteral("/downloads/latest.json"), [json](const Peticion &) {
        Respuesta r;
        r.tipo = "application/json";
        r.cuerpo = json;
        return r;
    });
    const Respuesta archivo
        = Respuesta::archivo("application/octet-stream", servido, std::chrono::hours(1));
    rutas.exacta(instalador, [archivo](const Peticion &) { return archivo; });
    const QString pagina = paginaPrueba(QStringLiteral("Vecinara 1.0.3"),
        QStringLiteral("<h1>Vecinara 1.0.3</h1><p><a id=\"instalador\" href=\"%1\">%2</a></p>")
            .arg(instalador, instalador.section(QLatin1Char('/'), -1)));
    rutas.exacta(QStringLiteral("/downloads/"),
        [pagina](const Peticion &) { return Respuesta::html(pagina); });
}
