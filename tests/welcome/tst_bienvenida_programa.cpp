// SPDX-License-Identifier: MIT
// The real program under the test's X display, against a platform of the test's own that logs
// every request: the first start shows only the welcome, the keyboard goes through it, and the
// next start goes straight to the platform.
#include "support/program_process.h"
#include "support/x11_windows.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kTitle = QStringLiteral("Vecinara - Gestión de comunidades");
constexpr std::uint32_t kAcento = 0x2563EB;

// Real key presses (XTest) on the window, as a person would type them. Without a window manager
// the keyboard follows the pointer, so the pointer rests on the window's empty corner first
// (xdotool returns once it is there).
bool teclear(std::uint32_t ventana, const QStringList &teclas)
{
    const QString id = QString::number(ventana);
    if (QProcess::execute(QStringLiteral("xdotool"),
            { QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"), id,
                QStringLiteral("4"), QStringLiteral("4") })
        != 0)
        return false;
    return QProcess::execute(
               QStringLiteral("xdotool"), QStringList { QStringLiteral("key") } + teclas)
        == 0;
}

// The test platform's pages ask for this once they are painted (two frames after loading).
const QString kPintada = QStringLiteral("/pintada");

// A platform that answers every page with a small blank page, the manifest with 404 (no update
// to offer), and remembers the path of every request in order.
class PlataformaDePrueba : public QObject {
public:
    QStringList rutas;

    bool escuchar() { return m_servidor.listen(QHostAddress::LocalHost); }
    [[nodiscard]] QString origen() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_servidor.serverPort());
    }
    [[nodiscard]] int veces(const QString &ruta) const { return int(rutas.count(ruta)); }

    PlataformaDePrueba()
    {
        connect(&m_servidor, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_servidor.nextPendingConnection()) {
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { leer(s); });
            }
        });
    }

private:
    void leer(QTcpSocket *s)
    {
        QByteArray &b = m_buffers[s];
        b += s->readAll();
        const int fin = int(b.indexOf("\r\n\r\n"));
        if (fin < 0)
            return;
        const QList<QByteArray> linea = b.left(b.indexOf("\r\n")).split(' ');
        b.remove(0, fin + 4);
        const QString ruta = linea.size() > 1 ? QString::fromLatin1(linea.at(1)).section(QLatin1Char('?'), 0, 0)
                                              : QString();
        rutas << ruta;
        const bool manifiesto = ruta == QLatin1String("/downloads/latest.json");
        const QByteArray cuerpo = manifiesto
            ? QByteArray("not found")
            : QByteArray("<!doctype html><title>login</title><body></body><script>"
                         "addEventListener('load', () => requestAnimationFrame(() =>"
                         " requestAnimationFrame(() => fetch('/pintada'))));</script>");
        s->write((manifiesto ? "HTTP/1.1 404 Not Found\r\n" : "HTTP/1.1 200 OK\r\n")
                 + QByteArray("Content-Type: ") + (manifiesto ? "text/plain" : "text/html; charset=utf-8")
                 + "\r\nContent-Length: " + QByteArray::number(cuerpo.size())
                 + "\r\nConnection: close\r\n\r\n" + cuerpo);
        s->disconnectFromHost();
    }

    QTcpServer m_servidor;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace

class TestBienvenidaPrograma : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_plataforma.escuchar());
    }

    void cleanup() { terminar(); }

    void firstStartWelcomesThenTheKeyboardHandsOverInEnglish()
    {
        arrancar();
        // The overlay shows: its start button is a solid accent block.
        QTRY_VERIFY_WITH_TIMEOUT(X11Windows::countColour(m_ventana.frame, kAcento) > 5000, 30000);
        // Drawn without effects compiled while it runs: neither the shader compiler nor the
        // effects' module is loaded.
        const QByteArray mapas = bibliotecasCargadas();
        QVERIFY(mapas.contains("libQt6Quick.so"));
        QVERIFY2(!mapas.contains("libQt6ShaderTools"), "the shader compiler is loaded");
        QVERIFY2(!mapas.contains("GraphicalEffects"), "the effects module is loaded");
        // Nothing is asked of the platform while the welcome shows: by the time its start button
        // is drawn, a check or a page started with the program would have reached it.
        QCOMPARE(m_plataforma.rutas, QStringList());

        // Tab to "English", choose it, Tab past "Italiano" to the start button and press it.
        QVERIFY(teclear(m_ventana.id, {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")}));
        QTRY_COMPARE_WITH_TIMEOUT(preferencia(QStringLiteral("selected_language")),
                                  QJsonValue(QJsonObject{{QStringLiteral("text"), QStringLiteral("en")}}), 10000);
        QVERIFY(teclear(m_ventana.id, {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Return")}));
        QTRY_COMPARE_WITH_TIMEOUT(preferencia(QStringLiteral("welcome_shown")),
                                  QJsonValue(QJsonObject{{QStringLiteral("flag"), true}}), 10000);
        QCOMPARE(preferencia(QStringLiteral("selected_language")),
                 QJsonValue(QJsonObject{{QStringLiteral("text"), QStringLiteral("en")}}));
        QTRY_VERIFY_WITH_TIMEOUT(X11Windows::countColour(m_ventana.frame, kAcento) == 0, 10000);

        // The platform opens in English and the manifest is read once: still once when the page
        // has been painted, long after the check started beside the browser.
        QTRY_VERIFY_WITH_TIMEOUT(m_plataforma.veces(QStringLiteral("/en/login")) >= 1, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(m_plataforma.veces(QStringLiteral("/downloads/latest.json")), 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(m_plataforma.veces(kPintada) >= 1, 60000);
        QCOMPARE(m_plataforma.veces(QStringLiteral("/downloads/latest.json")), 1);
        for (const QString &ruta : m_plataforma.rutas)
            QVERIFY2(!ruta.startsWith(QLatin1String("/es/")), qPrintable(ruta));
    }

    void theNextStartGoesStraightToThePlatform()
    {
        if (preferencia(QStringLiteral("welcome_shown")).isNull())
            QSKIP("needs the first start to have completed the welcome");
        m_plataforma.rutas.clear();
        arrancar();
        // Watched from the window's appearing until the page asks for itself: no welcome.
        bool acentoVisto = false;
        QTRY_VERIFY_WITH_TIMEOUT(
            (acentoVisto = acentoVisto || X11Windows::countColour(m_ventana.frame, kAcento) > 5000,
                m_plataforma.veces(QStringLiteral("/en/login")) > 0),
            60000);
        QVERIFY(!acentoVisto);
        QCOMPARE(m_plataforma.veces(QStringLiteral("/en/login")), 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_plataforma.veces(QStringLiteral("/downloads/latest.json")), 1, 30000);
    }

private:
    void arrancar()
    {
        QProcessEnvironment env = programEnvironment(m_home, m_plataforma.origen());
        env.insert(QStringLiteral("LANG"), QStringLiteral("es_ES.UTF-8"));
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LANGUAGE"));
        m_proceso.setProcessEnvironment(env);
        m_proceso.setProcessChannelMode(QProcess::ForwardedChannels);
        m_proceso.start(programPath(), {});
        QVERIFY(m_proceso.waitForStarted());
        std::optional<X11Windows::Window> w;
        QTRY_VERIFY_WITH_TIMEOUT((w = X11Windows::findByTitle(kTitle)) && w->viewable, 60000);
        m_ventana = *w;
    }

    void terminar()
    {
        if (m_proceso.state() == QProcess::NotRunning)
            return;
        if (auto w = X11Windows::findByTitle(kTitle))
            X11Windows::requestClose(w->id);
        if (!m_proceso.waitForFinished(20000)) {
            m_proceso.kill();
            m_proceso.waitForFinished();
        }
    }

    // The program's memory map: every library it has loaded.
    QByteArray bibliotecasCargadas()
    {
        QFile f(QStringLiteral("/proc/%1/maps").arg(m_proceso.processId()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QJsonValue preferencia(const QString &clave)
    {
        QFile f(m_home.filePath(QStringLiteral("config/preferences.json")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("values")).toObject().value(clave);
    }

    QTemporaryDir m_home;
    PlataformaDePrueba m_plataforma;
    QProcess m_proceso;
    X11Windows::Window m_ventana;
};

QTEST_GUILESS_MAIN(TestBienvenidaPrograma)
#include "tst_bienvenida_programa.moc"
