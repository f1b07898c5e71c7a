// SPDX-License-Identifier: MIT
// The sample platform: platform host on 127.0.0.1, documents host reached as docs.localhost
// (the browser resolves *.localhost to loopback by itself) and a foreign site on 127.0.0.2.
#include "sample_sites.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <utility>

// Exit codes: 2 for a bad --ports value or a log file that won't open, 1 when a socket can't be
// bound, otherwise what the event loop returns. The servers and the log live on this stack, which
// stays in place until exec() ends.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vecinara_sample_platform"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Sample Vecinara platform on loopback"));
    parser.addHelpOption();
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("Log nothing."));
    const QCommandLineOption ports(
        QStringLiteral("ports"),
        QStringLiteral("Ports of the platform, documents and foreign hosts; 0 picks a free one."),
        QStringLiteral("p,d,f"), QStringLiteral("8470,8471,8472"));
    const QCommandLineOption log(QStringLiteral("log"),
                                 QStringLiteral("Write the request log to a file."),
                                 QStringLiteral("file"));
    const QCommandLineOption release(
        QStringLiteral("release"),
        QStringLiteral("Publish an update manifest offering this build, with a demo installer."),
        QStringLiteral("build"), QStringLiteral("0"));
    const QCommandLineOption replaced(QStringLiteral("replaced-installer"),
        QStringLiteral("Serve another program as the release's installer, with its own digest "
                       "and the release's signature, as a server broken into would."));
    const QCommandLineOption signedFor(QStringLiteral("signed-for"),
        QStringLiteral("Publish the release signed for this older build under the build of "
                       "--release, as a server that relabels an old installer would."),
        QStringLiteral("build"), QStringLiteral("0"));
    parser.addOptions({ quiet, ports, log, release, replaced, signedFor });
    // Ends the program by itself on --help or an unknown option, so the code below runs only with
    // options it knows.
    parser.process(app);

    const QStringList puertos = parser.value(ports).split(QLatin1Char(','));
    quint16 pedidos[3] = {0, 0, 0};
    bool validos = puertos.size() == 3;
    // toUInt() writes its success into `validos`, which also stops the loop: "8470,,8472" fails at
    // the empty second item, while "70000" parses but fails the range check.
    for (int i = 0; validos && i < 3; ++i) {
        const uint valor = puertos.at(i).trimmed().toUInt(&validos);
        validos = validos && valor <= 65535;
        pedidos[i] = quint16(valor);
    }
    if (!validos) {
        std::fprintf(stderr, "--ports needs three port numbers, e.g. 8470,8471,8472\n");
        return 2;
    }

    const bool callado = parser.isSet(quiet);
    // Stays null without --log, and `registro` tests it for that. Append mode keeps the lines of
    // earlier runs.
    std::unique_ptr<QFile> archivo;
    if (parser.isSet(log)) {
        archivo = std::make_unique<QFile>(parser.value(log));
        if (!archivo->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            std::fprintf(stderr, "cannot open the log file\n");
            return 2;
        }
    }
    // With --log the requests go to the file even under --quiet; without it they go to stdout
    // unless quiet. Each line is flushed so that a reader following along sees it at once. The
    // lambda refers to `archivo` and `callado`, so both must outlive the servers.
    auto registro = [&](const QString &linea) {
        if (archivo) {
            archivo->write(linea.toUtf8() + '\n');
            archivo->flush();
        } else if (!callado) {
            std::fprintf(stdout, "%s\n", linea.toUtf8().constData());
            std::fflush(stdout);
        }
    };

    // Sockets first: the pages link to the ports that were actually bound.
    const QHostAddress loopback(QStringLiteral("127.0.0.1"));
    const QHostAddress ajena(QStringLiteral("127.0.0.2"));
    ServidorMuestra plataforma(QStringLiteral("platform"));
    ServidorMuestra documentos(QStringLiteral("docs"));
    ServidorMuestra ajeno(QStringLiteral("foreign"));
    // Requests that come in after this point wait until exec() runs the event loop, by which time
    // routes and log are in place.
    if (!plataforma.escuchar(loopback, pedidos[0]) || !documentos.escuchar(loopback, pedidos[1])
        || !ajeno.escuchar(ajena, pedidos[2])) {
        std::fprintf(stderr, "cannot listen on the sample ports\n");
        return 1;
    }
    // Built from puerto() and not from `pedidos`, because with --ports 0,0,0 the real numbers are
    // known only now.
    Sitios sitios;
    sitios.plataforma = QStringLiteral("http://127.0.0.1:%1").arg(plataforma.puerto());
    sitios.documentos = QStringLiteral("http://docs.localhost:%1").arg(documentos.puerto());
    sitios.ajeno = QStringLiteral("http://127.0.0.2:%1").arg(ajeno.puerto());

    TablaRutas rutasPlataforma, rutasDocumentos, rutasAjenas;
    // First match wins: the manifest goes before the platform's catch-all pages.
    agregarPaginasActualizacion(rutasPlataforma, sitios,
        { parser.value(release).toLongLong(), parser.value(signedFor).toLongLong(),
            parser.isSet(replaced) });
    agregarPaginasNavegador(rutasPlataforma, sitios);
    agregarPaginasHostiles(rutasPlataforma, sitios);
    agregarPaginasMenus(rutasPlataforma, sitios);
    agregarPaginasSenales(rutasPlataforma, sitios);
    agregarPaginasDialogos(rutasPlataforma, rutasAjenas, sitios);
    agregarPaginasDescargas(rutasPlataforma, sitios);
    agregarPaginasImpresion(rutasPlataforma, rutasAjenas, sitios);
    agregarPaginasAlCargar(rutasPlataforma, sitios);
    agregarPaginasPoderes(rutasPlataforma, rutasAjenas, sitios);
    // Last on the platform's table: it ends with the prefix "/", which matches every path, so a
    // route added after it would never be reached.
    agregarPaginasPlataforma(rutasPlataforma, sitios);
    agregarPaginasCookies(rutasDocumentos, sitios);
    agregarPaginasDocumentos(rutasDocumentos, sitios);
    agregarPaginasAjenas(rutasAjenas, sitios);
    plataforma.setRutas(std::move(rutasPlataforma));
    documentos.setRutas(std::move(rutasDocumentos));
    ajeno.setRutas(std::move(rutasAjenas));
    // Of the three hosts only this one logs the cookies it receives, one COOKIES line after each
    // REQUEST line.
    documentos.setRegistrarCookies(true);
    for (ServidorMuestra *s : {&plataforma, &documentos, &ajeno})
        s->setRegistro(registro);

    // Printed once the sockets are bound and the routes set, so whoever waits for it can read the
    // ports and start. --log does not silence it.
    if (!callado) {
        QTextStream out(stdout);
        out << "LISTENING platform=" << sitios.plataforma << " docs=" << sitios.documentos
            << " foreign=" << sitios.ajeno << Qt::endl;
    }
    return QCoreApplication::exec();
}
