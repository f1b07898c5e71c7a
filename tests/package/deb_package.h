// SPDX-License-Identifier: MIT
#pragma once

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The Debian package the test fixture built, and the tools that look at it.
namespace DebPackage {

struct Result {
    int exitCode = -1;
    QString output; // standard output and error, interleaved
};

// Runs a command to its end (several minutes at most) and collects what it printed.
inline Result run(const QString &program, const QStringList &arguments,
    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(10 * 60 * 1000) || process.exitStatus() != QProcess::NormalExit)
        return { -1, program + QStringLiteral(" did not run: ") + process.errorString() };
    return { process.exitCode(), QString::fromUtf8(process.readAll()) };
}

// The one package file in the fixture's output folder; empty when there is not exactly one.
inline QString path()
{
    const QDir dir(qEnvironmentVariable("VECINARA_PACKAGE_DIR"));
    const QStringList debs = dir.entryList({ QStringLiteral("vecinara_*.deb") }, QDir::Files);
    return debs.size() == 1 ? dir.filePath(debs.first()) : QString();
}

// The keys of a desktop entry's main group, localised ones under their full name ("Name[es]").
inline QHash<QString, QString> desktopEntry(const QString &file)
{
    QHash<QString, QString> keys;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inMainGroup = false;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line.trimmed() == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inMainGroup && eq > 0 && !line.startsWith(QLatin1Char('#')))
            keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return keys;
}

// The command of an entry's Exec line, its field codes (%U, %f, ...) left out.
inline QStringList execCommand(const QString &exec)
{
    static const QRegularExpression fieldCode(QStringLiteral("^%[a-zA-Z]$"));
    QStringList command = QProcess::splitCommand(exec);
    command.removeIf([](const QString &a) { return fieldCode.match(a).hasMatch(); });
    return command;
}

} // namespace DebPackage
