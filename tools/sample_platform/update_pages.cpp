// SPDX-License-Identifier: MIT
// The platform's update manifest and a small demo installer, so that the demo can show the
// whole update flow: offer, download with progress, verification, start and exit. The release
// is signed with the repository's test key, as a publisher signs a real one.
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

void agregarPaginasActualizacion(
    TablaRutas &rutas, const Sitios &sitios, qint64 build, bool instaladorSustituido)
{
    if (build <= 0) {
        // No release published: the manifest is missing, as on a platform between releases.
        return;
    }
    const QString instalador = QStringLiteral("/downloads/vecinara-demo-installer.sh");
    const QString firma = FirmaPublicacion::firmar(kInstalador, FirmaPublicacion::claveDePrueba());
    const QByteArray servido = instaladorSustituido ? kInstaladorSustituido : kInstalador;
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(servido, QCryptographicHash::Sha256).toHex());
    const QJsonObject plataforma { { QStringLiteral("url"), sitios.plataforma + instalador },
        { QStringLiteral("sha256"), digest }, { QStringLiteral("signature"), firma },
        { QStringLiteral("size"), servido.size() } };
    const QJsonObject manifiesto{
        {QStringLiteral("version"), QStringLiteral("1.0.3")},
        {QStringLiteral("build"), build},
        {QStringLiteral("mandatory"), false},
        {QStringLiteral("notes"),
         QJsonObject{{QStringLiteral("es"), QStringLiteral("Mejoras de estabilidad.")},
                     {QStringLiteral("en"), QStringLiteral("Stability improvements.")},
                     {QStringLiteral("it"), QStringLiteral("Miglioramenti di stabilità.")}}},
        {QStringLiteral("platforms"),
         QJsonObject{{QStringLiteral("windows"), plataforma}, {QStringLiteral("linux"), plataforma}}}};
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
}
