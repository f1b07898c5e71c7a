// SPDX-License-Identifier: MIT
#pragma once

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

// The sample platform started as a process on free ports, with its request log in a file.
class SamplePlatformProcess {
public:
    bool start()
    {
        const QString bin = qEnvironmentVariable("VECINARA_BIN_DIR");
        m_log = m_dir.filePath(QStringLiteral("requests.log"));
        m_process.setProgram(bin + QStringLiteral("/vecinara_sample_platform"));
        m_process.setArguments({QStringLiteral("--ports"), QStringLiteral("0,0,0"),
                                QStringLiteral("--log"), m_log});
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains('\n') && t.elapsed() < 10000) {
            m_process.waitForReadyRead(200);
            out += m_process.readAllStandardOutput();
        }
        static const QRegularExpression re(QStringLiteral(
            "platform=(\\S+) docs=(\\S+) foreign=(\\S+)"));
        const auto m = re.match(QString::fromUtf8(out));
        if (!m.hasMatch())
            return false;
        platform = m.captured(1);
        docs = m.captured(2);
        foreign = m.captured(3);
        return true;
    }

    ~SamplePlatformProcess()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }

    [[nodiscard]] QString log() const
    {
        QFile f(m_log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QString platform, docs, foreign;

private:
    QTemporaryDir m_dir;
    QString m_log;
    QProcess m_process;
};
