// SPDX-License-Identifier: MIT
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>

// A Wayland compositor of the test's own (Weston): nested in the test's X display, where it
// brings a keyboard and a pointer and shows its screen as one X window, or headless, with no
// input device at all. Its socket lies in a folder of the test's, never in the user's session.
class WestonProcess {
public:
    enum class Backend { NestedInX11, Headless };

    // The compositor's screen as an X window, for the nested back end.
    static inline const QString kScreenTitle = QStringLiteral("Weston Compositor - screen0");

    // `runtimeDir`: a folder only the user can enter (a QTemporaryDir is); the socket goes there.
    bool start(Backend backend, const QString &runtimeDir, QSize screen,
        const QString &shell = QStringLiteral("desktop-shell.so"))
    {
        m_runtimeDir = runtimeDir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_SOCKET"));
        m_process.setProcessEnvironment(env);
        m_process.setProgram(QStringLiteral("weston"));
        m_process.setArguments({
            backend == Backend::NestedInX11 ? QStringLiteral("--backend=x11-backend.so")
                                            : QStringLiteral("--backend=headless-backend.so"),
            // Software drawing, as on any machine without a GPU.
            QStringLiteral("--use-pixman"),
            QStringLiteral("--width=%1").arg(screen.width()),
            QStringLiteral("--height=%1").arg(screen.height()),
            QStringLiteral("--shell=") + shell,
            QStringLiteral("--socket=") + socket,
            QStringLiteral("--idle-time=0"),
            // Nothing of the tester's own configuration.
            QStringLiteral("--no-config"),
            QStringLiteral("--log=") + QDir(runtimeDir).filePath(QStringLiteral("weston.log")),
        });
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        // Ready once its socket is there: clients can connect from then on.
        const QString path = QDir(runtimeDir).filePath(socket);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000 && m_process.state() == QProcess::Running) {
            if (QFileInfo(path).exists())
                return true;
            m_process.waitForFinished(50);
        }
        return false;
    }

    ~WestonProcess()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // What a program needs to show its windows on this compositor with Qt.
    void addClientEnvironment(QProcessEnvironment &env) const
    {
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir);
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        // Only the compositor's own: nothing may fall back to the X display unseen.
        env.remove(QStringLiteral("DISPLAY"));
    }

    const QString socket = QStringLiteral("wayland-vecinara-test");

private:
    QString m_runtimeDir;
    QProcess m_process;
};
