// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

// The sample platform started as a process on free ports, with its request log in a file.
class SamplePlatformProcess {
public:
    // `puertos`: the platform's, the documents host's and the foreign site's; 0 picks a free one.
    // `extra`: more of its options (e.g. a release to publish).
    bool start(const QString &puertos = QStringLiteral("0,0,0"), const QStringList &extra = {})
    {
        const QString bin = qEnvironmentVariable("VECINARA_BIN_DIR");
        m_log = m_dir.filePath(QStringLiteral("requests.log"));
        m_process.setProgram(bin + QStringLiteral("/vecinara_sample_platform"));
        m_process.setArguments(
            QStringList { QStringLiteral("--ports"), puertos, QStringLiteral("--log"), m_log }
            + extra);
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

    // How many requests of this method and address (with its query) the hosts logged.
    [[nodiscard]] int count(const QString &metodoYRuta) const
    {
        return int(log().count(metodoYRuta + QLatin1Char('\n')));
    }

    // A port nothing listens on now, for a host that is to come up later.
    static quint16 puertoLibre()
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        return s.serverPort();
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
