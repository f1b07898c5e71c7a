// SPDX-License-Identifier: MIT
// The real program on the X display against a sample platform page that reports what it saw as
// requests the platform logs (<prefix>/resultado?que=...&valor=...), driven by keys and clicks
// as a person would. What the program would open on the desktop goes to a file of the test's
// own (VECINARA_PRUEBA_LANZADOR).
#pragma once

#include "../update/pantalla_x11.h"
#include "sample_platform_process.h"
#include "support/program_process.h"
#include "support/x11_windows.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <optional>

// The main window's title.
inline const QString kTituloPrograma = QStringLiteral("Vecinara - Gestión de comunidades");
// The print dialog carries the document's name.
inline const QString kTituloDialogoImpresion = QStringLiteral("Vecinara");

// The first viewable top-level window with this title.
inline std::optional<X11Windows::Window> ventanaVisible(const QString &titulo)
{
    for (const X11Windows::Window &v : X11Windows::findAllByTitle(titulo)) {
        if (v.viewable)
            return v;
    }
    return std::nullopt;
}

inline int dialogosImpresionVisibles()
{
    int n = 0;
    for (const X11Windows::Window &v : X11Windows::findAllByTitle(kTituloDialogoImpresion))
        n += v.viewable;
    return n;
}

class ProgramaPaginas {
public:
    static constexpr int kEspera = 30000;

    // `prefijo`: where the page's reports go on the platform, e.g. "/pruebas/hostil".
    ProgramaPaginas(SamplePlatformProcess &plataforma, QString prefijo)
        : m_plataforma(plataforma)
        , m_prefijo(std::move(prefijo))
    {
    }
    ProgramaPaginas(const ProgramaPaginas &) = delete;
    ProgramaPaginas &operator=(const ProgramaPaginas &) = delete;
    ~ProgramaPaginas() { cerrar(); }

    // Starts the program for a fresh user of `home` with the platform at `plataforma`, the
    // welcome seen and Spanish chosen, with `extra` in its environment.
    static bool iniciarEn(QProcess &programa, const QTemporaryDir &home, const QString &plataforma,
        const QProcessEnvironment &extra = {})
    {
        QDir().mkpath(home.filePath(QStringLiteral("config")));
        QFile prefs(home.filePath(QStringLiteral("config/preferences.json")));
        if (!prefs.open(QIODevice::WriteOnly)
            || prefs.write("{\"format\": 1, \"values\": {\"welcome_shown\": {\"flag\": true},"
                           " \"selected_language\": {\"text\": \"es\"}}}")
                <= 0)
            return false;
        prefs.close();
        QProcessEnvironment env = programEnvironment(home, plataforma);
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("VECINARA_PRUEBA_LANZADOR"), lanzadorEn(home));
        for (const QString &clave : extra.keys())
            env.insert(clave, extra.value(clave));
        programa.setProcessEnvironment(env);
        programa.setProcessChannelMode(QProcess::ForwardedChannels);
        programa.start(programPath(), {});
        return programa.waitForStarted();
    }

    // Starts the program at the platform's page `<platform><prefijo>/programa/es/login` and
    // waits until the page is on screen and takes keys.
    bool iniciar(const QProcessEnvironment &extra = {})
    {
        if (!m_home.isValid()
            || !iniciarEn(m_programa, m_home,
                m_plataforma.platform + m_prefijo + QStringLiteral("/programa"), extra))
            return false;
        std::optional<X11Windows::Window> ventana;
        if (!QTest::qWaitFor(
                [&] { return (ventana = ventanaVisible(kTituloPrograma)).has_value(); }, kEspera))
            return false;
        m_ventana = *ventana;
        return esperarPintada() && asegurarTeclado();
    }

    void cerrar()
    {
        if (m_programa.state() != QProcess::Running)
            return;
        X11Windows::requestClose(m_ventana.id);
        if (!m_programa.waitForFinished(20000))
            m_programa.kill();
        m_programa.waitForFinished(5000);
    }

    [[nodiscard]] const QTemporaryDir &home() const { return m_home; }
    [[nodiscard]] const X11Windows::Window &ventana() const { return m_ventana; }
    [[nodiscard]] QString paginaPrincipal() const
    {
        return m_plataforma.platform + m_prefijo + QStringLiteral("/programa/es/login");
    }

    static QString lanzadorEn(const QTemporaryDir &home)
    {
        return home.filePath(QStringLiteral("lanzador"));
    }

    // What the program handed to the desktop so far, in order.
    [[nodiscard]] QStringList lanzadas() const
    {
        QFile f(lanzadorEn(m_home));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // What the page reported for `que`, in order.
    [[nodiscard]] QStringList valores(const QString &que) const
    {
        QStringList r;
        const QRegularExpression linea(
            QStringLiteral("^REQUEST platform GET %1/resultado\\?(\\S*)$")
                .arg(QRegularExpression::escape(m_prefijo)),
            QRegularExpression::MultilineOption);
        auto it = linea.globalMatch(m_plataforma.log());
        while (it.hasNext()) {
            const QUrlQuery q(it.next().captured(1));
            if (q.queryItemValue(QStringLiteral("que")) == que)
                r << q.queryItemValue(QStringLiteral("valor"), QUrl::FullyDecoded);
        }
        return r;
    }

    [[nodiscard]] int veces(const QString &metodoYRuta) const
    {
        return m_plataforma.count(QStringLiteral("platform ") + metodoYRuta);
    }

    // Keys as a person presses them, with the pointer resting on the window's corner (without a
    // window manager the keyboard follows the pointer).
    bool teclear(const QStringList &teclas)
    {
        return PantallaX11::teclear(m_ventana.frame.topLeft() + QPoint(300, 200), teclas);
    }

    bool esperarPintada()
    {
        ++m_pintadas;
        return QTest::qWaitFor(
            [&] { return veces(QStringLiteral("GET /pintada")) >= m_pintadas; }, kEspera);
    }

    // Keys and clicks in the first half second after a page has painted (at start, after a
    // reload) do not reach it, in a bare Qt WebEngine view as much as in the program, with or
    // without a window manager: a key that does nothing is pressed until the page has seen one.
    bool asegurarTeclado()
    {
        const qsizetype antes = valores(QStringLiteral("tecla")).size();
        return QTest::qWaitFor(
            [&] {
                return valores(QStringLiteral("tecla")).size() > antes
                    || (teclear({ QStringLiteral("z") }), false);
            },
            kEspera);
    }

    // A fresh document of the page, as the next case needs it.
    bool recargar()
    {
        return asegurarTeclado() && teclear({ QStringLiteral("F5") }) && esperarPintada()
            && asegurarTeclado();
    }

    // The pop-up's close button: at the right end of its title bar, inside the veil's margin.
    // The main page reloads behind it.
    bool cerrarVentanaEmergente()
    {
        const QPoint boton
            = m_ventana.frame.topLeft() + QPoint(m_ventana.frame.width() - 24 - 4 - 20, 24 + 22);
        return PantallaX11::clic(boton) && esperarPintada() && asegurarTeclado();
    }

    // The transient notice at the bottom of the window, in the light or the dark appearance.
    [[nodiscard]] bool avisoVisible() const
    {
        const QRect franja = m_ventana.frame.adjusted(0, m_ventana.frame.height() - 120, 0, 0);
        return X11Windows::countColour(franja, 0x212121) + X11Windows::countColour(franja, 0xE2E8F0)
            > 2000;
    }

    // Counts a paint the page will make by itself (a reload it started); the paints counted.
    void contarPintada() { ++m_pintadas; }
    [[nodiscard]] int pintadas() const { return m_pintadas; }

private:
    SamplePlatformProcess &m_plataforma;
    QString m_prefijo;
    QTemporaryDir m_home;
    QProcess m_programa;
    X11Windows::Window m_ventana;
    int m_pintadas = 0;
};
