// SPDX-License-Identifier: MIT
// The Linux host's main window in-process: when it goes on screen and in which colour, with an
// engine whose view never draws and with the real Qt Quick engine on a module of the test's own.
#include "engine/qt_quick_engine.h"
#include "linux/host_window.h"
#include "support/x11_windows.h"

#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

namespace {

constexpr std::uint32_t kClaro = 0xF8FAFC;
constexpr std::uint32_t kOscuro = 0x0F172A;

// A view that never draws: whatever its window shows comes from the display server.
class VistaMuda final : public engine::ViewController {
public:
    explicit VistaMuda(std::optional<std::uint32_t> fondo)
        : m_fondo(fondo)
    {
        m_ventana.create();
    }

    [[nodiscard]] bool hasEngine() const override { return true; }
    [[nodiscard]] bool hasView() const override { return true; }
    [[nodiscard]] engine::NativeView nativeView() const override
    {
        return static_cast<engine::NativeView>(m_ventana.winId());
    }
    void setNextFrameCallback(std::function<void()>) override { }
    void forceRedraw() override { }
    void reloadSystemFonts() override { }
    std::optional<engine::MessageResult> handleTopLevelMessage(
        engine::NativeView, unsigned, std::uintptr_t, std::intptr_t) override
    {
        return std::nullopt;
    }
    void setBackgroundCallback(std::function<void(std::uint32_t)> callback) override
    {
        m_callback = std::move(callback);
        if (m_fondo)
            m_callback(*m_fondo);
    }

    void cambiarFondo(std::uint32_t rgb)
    {
        m_fondo = rgb;
        if (m_callback)
            m_callback(rgb);
    }

private:
    QWindow m_ventana;
    std::optional<std::uint32_t> m_fondo;
    std::function<void(std::uint32_t)> m_callback;
};

class MotorMudo final : public engine::Engine {
public:
    std::optional<std::uint32_t> fondo;
    VistaMuda *vista = nullptr;

    std::unique_ptr<engine::ViewController> createViewController(
        int, int, const engine::EngineProject &) override
    {
        auto v = std::make_unique<VistaMuda>(fondo);
        vista = v.get();
        return v;
    }
    unsigned monitorDpi(std::uintptr_t) override { return 96; }
};

const QString kTitulo = QStringLiteral("Ventana de prueba del anfitrión");

std::optional<X11Windows::Window> enPantalla()
{
    std::optional<X11Windows::Window> w = X11Windows::findByTitle(kTitulo);
    return w && w->viewable ? w : std::nullopt;
}

int pixeles(const QRect &r)
{
    return r.width() * r.height();
}

} // namespace

class TestHostWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theWindowIsOnScreenAtOnceInTheViewsColourBeforeAnyFrame_data()
    {
        QTest::addColumn<std::uint32_t>("fondo");
        QTest::newRow("light theme") << kClaro;
        QTest::newRow("dark theme") << kOscuro;
    }

    void theWindowIsOnScreenAtOnceInTheViewsColourBeforeAnyFrame()
    {
        QFETCH(std::uint32_t, fondo);
        MotorMudo motor;
        motor.fondo = fondo;
        EngineHostWindow ventana(motor, engine::makeProject("data"));
        QVERIFY(ventana.OpenWindow(kTitulo, { 30, 40 }, { 400, 300 }));
        // Mapped without waiting for a frame: this view never draws one.
        std::optional<X11Windows::Window> w;
        QTRY_VERIFY((w = enPantalla()).has_value());
        QCOMPARE(w->frame, QRect(30, 40, 400, 300));
        // Every pixel is the view's colour, drawn by the display server alone.
        QCOMPARE(X11Windows::countColour(w->frame, fondo), pixeles(w->frame));
    }

    void aLaterColourPaintsWhatIsExposedNext()
    {
        MotorMudo motor;
        motor.fondo = kClaro;
        EngineHostWindow ventana(motor, engine::makeProject("data"));
        QVERIFY(ventana.OpenWindow(kTitulo, { 30, 40 }, { 400, 300 }));
        QTRY_VERIFY(enPantalla());
        motor.vista->cambiarFondo(kOscuro);
        ventana.nativeWindow()->resize(500, 300);
        const QRect nuevo(30 + 400, 40, 100, 300);
        QTRY_COMPARE(X11Windows::countColour(nuevo, kOscuro), pixeles(nuevo));
    }

    void aViewWithoutAColourIsShownAllTheSame()
    {
        MotorMudo motor;
        EngineHostWindow ventana(motor, engine::makeProject("data"));
        QVERIFY(ventana.OpenWindow(kTitulo, { 30, 40 }, { 400, 300 }));
        QTRY_VERIFY(enPantalla());
    }

    // The real engine on a module of the test's own, whose window colour is set as the
    // application sets it and which draws a block in the middle of its page.
    void theEngineDrawsOnlyOnScreenAndReportsTheApplicationsColour()
    {
        QTemporaryDir datos;
        QVERIFY(datos.isValid());
        QVERIFY(QDir(datos.path()).mkpath(QStringLiteral("Vecinara")));
        escribir(datos.filePath(QStringLiteral("Vecinara/qmldir")),
            "module Vecinara\nMain 1.0 Main.qml\n");
        escribir(datos.filePath(QStringLiteral("Vecinara/Main.qml")),
            "import QtQuick\n"
            "Item {\n"
            "    id: raiz\n"
            "    property var argumentos: []\n"
            "    Binding { target: raiz.Window.window; property: 'color'; value: '#0F172A'\n"
            "              when: raiz.Window.window !== null }\n"
            "    Rectangle { anchors.fill: parent; anchors.margins: 40; color: '#2563EB' }\n"
            "}\n");
        engine::EngineProject proyecto = engine::makeProject("data");
        proyecto.applicationLibrary = datos.filePath(QStringLiteral("Vecinara")).toStdString();

        // Every frame of the view's window is recorded with whether the window was on screen.
        std::atomic<int> cuadros { 0 };
        std::atomic<int> cuadrosOcultos { 0 };
        VigiaVentanas vigia([&](QQuickWindow *w) {
            connect(
                w, &QQuickWindow::afterRendering, w,
                [w, &cuadros, &cuadrosOcultos] {
                    ++cuadros;
                    if (!w->isExposed())
                        ++cuadrosOcultos;
                },
                Qt::DirectConnection);
        });

        engine::QtQuickEngine motor;
        EngineHostWindow ventana(motor, proyecto);
        QVERIFY(ventana.OpenWindow(kTitulo, { 30, 40 }, { 400, 300 }));
        std::optional<X11Windows::Window> w;
        QTRY_VERIFY((w = enPantalla()).has_value());
        // The margin around the block is the application's colour from the first look on,
        // whether the server or the first frame painted it.
        const QRect margen(w->frame.topLeft(), QSize(w->frame.width(), 40));
        QCOMPARE(X11Windows::countColour(margen, kOscuro), pixeles(margen));
        // The engine draws into the window on its own, and never before it is on screen.
        const QRect bloque = w->frame.adjusted(40, 40, -40, -40);
        QTRY_COMPARE(X11Windows::countColour(bloque, 0x2563EB), pixeles(bloque));
        QVERIFY(cuadros > 0);
        QCOMPARE(cuadrosOcultos.load(), 0);
    }

private:
    // Hands every Qt Quick window to `alCrearse` as its native window is created.
    class VigiaVentanas : public QObject {
    public:
        explicit VigiaVentanas(std::function<void(QQuickWindow *)> alCrearse)
            : m_alCrearse(std::move(alCrearse))
        {
            qApp->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::PlatformSurface) {
                auto *w = qobject_cast<QQuickWindow *>(o);
                if (w
                    && static_cast<QPlatformSurfaceEvent *>(e)->surfaceEventType()
                        == QPlatformSurfaceEvent::SurfaceCreated)
                    m_alCrearse(w);
            }
            return false;
        }

    private:
        std::function<void(QQuickWindow *)> m_alCrearse;
    };

    static void escribir(const QString &ruta, const QByteArray &contenido)
    {
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(contenido), contenido.size());
    }
};

QTEST_MAIN(TestHostWindow)
#include "tst_host_window.moc"
