// SPDX-License-Identifier: MIT
// Times one download-and-verify of an installer through the update service and reports the
// process's peak memory growth while it runs.
// Usage: bench_update_download <url> <sha256> <size> <dir> <release signature>
// (the release is build 2 of this platform, signed as scripts/sign-release signs it).
#include "core/services.h"
#include "update/update_http_client.h"
#include "update/update_info.h"
#include "update/update_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTextStream>

#include <cstdio>

namespace {

// A field of /proc/self/status in kB.
qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

class Carpeta final : public StandardFolders {
public:
    explicit Carpeta(QString dir) : m_dir(std::move(dir)) {}
    std::optional<QString> temporaryDirectory() override { return m_dir; }
    std::optional<QString> runtimeDirectory() override { return m_dir; }
    std::optional<QString> cacheDirectory() override { return m_dir; }

private:
    QString m_dir;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(
            stderr, "usage: %s <url> <sha256> <size> <dir> <release signature>\n", argv[0]);
        return 2;
    }
    Services::Slot<StandardFolders>::set(std::make_unique<Carpeta>(args.at(4)));
    const QVariantMap entry { { QStringLiteral("url"), args.at(1) },
        { QStringLiteral("sha256"), args.at(2) },
        { QStringLiteral("size"), args.at(3).toLongLong() },
        { QStringLiteral("release_signature"), args.at(5) } };
    const QVariantMap manifest { { QStringLiteral("build"), 2 },
        { QStringLiteral("platforms"), QVariantMap { { UpdateInfo::platformKey(), entry } } } };
    const auto info = UpdateInfo::fromJson(QJsonDocument::fromVariant(manifest).toVariant().toMap());
    if (!info)
        return 2;
    UpdateService service(std::make_unique<NetworkUpdateHttpClient>());
    const qint64 rssBefore = statusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    int status = 1;
    qint64 ultimoTrozoNs = 0; // when the last chunk reached the file: the rest is verification
    service.descargar(
        *info, [&](std::optional<double>) { ultimoTrozoNs = timer.nsecsElapsed(); },
        [&](const QString &file, std::exception_ptr failure) {
            status = failure || file.isEmpty() ? 1 : 0;
            app.quit();
        });
    app.exec();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const qint64 peak = statusKb("VmHWM:");
    QTextStream(stdout) << "seconds " << seconds
                        << "\ndownload_seconds " << double(ultimoTrozoNs) / 1e9
                        << "\npeak_growth_mb " << double(peak - rssBefore) / 1024.0
                        << "\nstatus " << status << Qt::endl;
    return status;
}
