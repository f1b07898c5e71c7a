// SPDX-License-Identifier: MIT
#include "process_launcher.h"

#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <memory>

namespace {

// What is kept of a watched program's standard error: enough for its last lines.
constexpr qsizetype kColaError = 8 * 1024;

} // namespace

bool DetachedProcessLauncher::startDetached(
    const QString &program, const QStringList &arguments, QString *error)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // The installer must not hold on to this program's terminal or pipes.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (process.startDetached())
        return true;
    if (error)
        *error = process.errorString();
    return false;
}

void DetachedProcessLauncher::startWatched(
    const QString &program, const QStringList &arguments, QObject *context, Ended ended)
{
    // A direct child: a program that checks who started it (pkexec) sees this one.
    auto *process = new QProcess(context);
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    auto cola = std::make_shared<QByteArray>();
    auto hecho = std::make_shared<bool>(false);
    // Its owner gone (the program closing), the program runs on to its end unwatched: QProcess
    // would kill it (an installer halfway) or wait for it, and a root one cannot be killed.
    QObject::connect(context, &QObject::destroyed, process, [process] {
        process->setParent(nullptr);
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    });
    const QPointer<QObject> dueno(context);
    const auto terminar = [process, cola, hecho, ended, dueno](int status, const QString &extra) {
        if (*hecho || !dueno)
            return;
        *hecho = true;
        QString texto = QString::fromLocal8Bit(*cola);
        if (!extra.isEmpty())
            texto += (texto.isEmpty() ? QString() : QStringLiteral("\n")) + extra;
        // Later, never from inside start(): a program that is not there fails at once.
        QTimer::singleShot(0, process, [process, ended, status, texto, dueno] {
            process->deleteLater();
            if (dueno)
                ended(status, texto);
        });
    };
    QObject::connect(process, &QProcess::readyReadStandardError, process, [process, cola] {
        cola->append(process->readAllStandardError());
        if (cola->size() > kColaError)
            cola->remove(0, cola->size() - kColaError);
    });
    QObject::connect(process, &QProcess::finished, process,
        [process, cola, terminar](int code, QProcess::ExitStatus status) {
            cola->append(process->readAllStandardError());
            if (cola->size() > kColaError)
                cola->remove(0, cola->size() - kColaError);
            terminar(status == QProcess::NormalExit ? code : -1, {});
        });
    QObject::connect(process, &QProcess::errorOccurred, process,
        [process, terminar](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                terminar(-1, process->errorString());
        });
    process->start();
}
