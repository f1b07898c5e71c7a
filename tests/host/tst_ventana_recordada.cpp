// SPDX-License-Identifier: MIT
// The real program's window under the test's X display, moved, resized and maximised as a
// window manager does it, then started again: it comes back as it was left, also after a crash
// once the move had settled; one kept off every screen comes back in view.
#include "support/program_process.h"
#include "support/x11_windows.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kTitle = QStringLiteral("Vecinara - Gestión de comunidades");
const QRect kScreen(0, 0, 1600, 1000); // the Xvfb screen of the tests

} // namespace

class TestVentanaRecordada : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QProcess m_program;

    std::optional<X11Windows::Window> start()
    {
        m_program.setProcessEnvironment(
            programEnvironment(m_home, QStringLiteral("http://127.0.0.1:9")));
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
        m_program.start(programPath(), {});
        std::optional<X11Windows::Window> window;
        QTest::qWaitFor(
            [&] { return (window = X11Windows::findByTitle(kTitle)) && window->viewable; }, 60000);
        return window && window->viewable ? window : std::nullopt;
    }

    bool close(const X11Windows::Window &window)
    {
        return X11Windows::requestClose(window.id) && m_program.waitForFinished(30000)
            && m_program.exitCode() == 0;
    }

    // The placement kept in the preferences file, as its JSON object.
    QJsonObject kept() const
    {
        QFile f(m_home.filePath(QStringLiteral("config/preferences.json")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QString text = QJsonDocument::fromJson(f.readAll())
                                 .object()
                                 .value(QLatin1String("values"))
                                 .toObject()
                                 .value(QLatin1String("window_placement"))
                                 .toObject()
                                 .value(QLatin1String("text"))
                                 .toString();
        return QJsonDocument::fromJson(text.toUtf8()).object();
    }

    static QRect rectOf(const QJsonObject &o)
    {
        return QRect(o.value(QLatin1String("x")).toInt(), o.value(QLatin1String("y")).toInt(),
            o.value(QLatin1String("width")).toInt(), o.value(QLatin1String("height")).toInt());
    }

    static bool maximized(const X11Windows::Window &window)
    {
        const QStringList state = X11Windows::netWmState(window.id);
        return state.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"))
            && state.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"));
    }

private Q_SLOTS:
    void init() { QVERIFY(!X11Windows::findByTitle(kTitle)); }

    void cleanup()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
    }

    void laVentanaVuelveComoSeDejo()
    {
        // A first start: where the program always opened it.
        std::optional<X11Windows::Window> window = start();
        QVERIFY(window);
        QCOMPARE(window->frame, QRect(10, 10, 1280, 720));
        QVERIFY(!maximized(*window));

        // Moved and resized; once that has settled it is kept, so a crash loses nothing.
        const QRect moved(200, 150, 900, 600);
        QVERIFY(X11Windows::configure(window->id, moved));
        QTRY_COMPARE_WITH_TIMEOUT(rectOf(kept()), moved, 10000);
        m_program.kill();
        QVERIFY(m_program.waitForFinished(30000));
        QTRY_VERIFY_WITH_TIMEOUT(!X11Windows::findByTitle(kTitle), 30000);
        window = start();
        QVERIFY(window);
        QCOMPARE(window->frame, moved);

        // Maximised, then closed at once: kept at the end, with the size it has when it is not
        // maximised; it comes back maximised (as the window manager is told before it shows).
        QVERIFY(X11Windows::setMaximized(window->id, true, kScreen));
        QTRY_VERIFY_WITH_TIMEOUT(maximized(*window), 10000);
        QVERIFY(close(*window));
        QCOMPARE(kept().value(QLatin1String("maximized")).toBool(), true);
        QCOMPARE(rectOf(kept()), moved);
        window = start();
        QVERIFY(window);
        QVERIFY(maximized(*window));

        // Restored by the user elsewhere, and closed: next time it opens there, not maximised.
        const QRect restored(300, 200, 1000, 640);
        QVERIFY(X11Windows::setMaximized(window->id, false, restored));
        QTRY_VERIFY_WITH_TIMEOUT(!maximized(*window), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(X11Windows::findByTitle(kTitle)->frame, restored, 10000);
        QVERIFY(close(*window));
        window = start();
        QVERIFY(window);
        QCOMPARE(window->frame, restored);
        QVERIFY(!maximized(*window));
        QVERIFY(close(*window));
    }

    // Kept where no screen is now (a resolution lowered): it opens in view on its screen, at
    // the size it had; kept on a screen that is gone, it opens centred at the first size.
    void unaVentanaFueraDeLaPantallaVuelveALaVista()
    {
        std::optional<X11Windows::Window> window = start();
        QVERIFY(window);
        QVERIFY(X11Windows::configure(window->id, QRect(300, 200, 1000, 640)));
        QVERIFY(close(*window));
        QJsonObject placement = kept();
        QVERIFY(!placement.value(QLatin1String("screen")).toString().isEmpty());

        placement.insert(QStringLiteral("x"), 5000);
        keep(placement);
        window = start();
        QVERIFY(window);
        QCOMPARE(window->frame, QRect(600, 200, 1000, 640));
        QVERIFY(close(*window));

        placement.insert(QStringLiteral("screen"), QStringLiteral("DP-9"));
        keep(placement);
        window = start();
        QVERIFY(window);
        QCOMPARE(window->frame, QRect(QPoint(160, 140), QSize(1280, 720)));
        QVERIFY(close(*window));
    }

private:
    void keep(const QJsonObject &placement)
    {
        QFile prefs(m_home.filePath(QStringLiteral("config/preferences.json")));
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        const QJsonObject values { { QStringLiteral("window_placement"),
            QJsonObject { { QStringLiteral("text"),
                QString::fromUtf8(QJsonDocument(placement).toJson(QJsonDocument::Compact)) } } } };
        prefs.write(QJsonDocument(
            QJsonObject { { QStringLiteral("format"), 1 }, { QStringLiteral("values"), values } })
                        .toJson());
    }
};

QTEST_GUILESS_MAIN(TestVentanaRecordada)
#include "tst_ventana_recordada.moc"
