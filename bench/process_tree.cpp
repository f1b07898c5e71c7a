// SPDX-License-Identifier: MIT
#include "process_tree.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <set>

#include <unistd.h>

namespace {

// The fields of /proc/<pid>/stat after the process's name, from its state on; empty when the
// process has gone.
QList<QByteArray> statFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray s = stat.readAll();
    return s.mid(s.lastIndexOf(')') + 2).split(' ');
}

// The process and every process whose ancestry leads to it.
std::set<qint64> processTree(qint64 rootPid)
{
    std::set<qint64> tree{rootPid};
    bool grew = true;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    while (grew) {
        grew = false;
        for (const QString &p : pids) {
            bool ok = false;
            const qint64 pid = p.toLongLong(&ok);
            if (!ok || tree.count(pid))
                continue;
            const QList<QByteArray> fields = statFields(pid);
            if (fields.size() > 1 && tree.count(fields.at(1).toLongLong())) {
                tree.insert(pid);
                grew = true;
            }
        }
    }
    return tree;
}

// One "<field>: <n> kB" line of a file under /proc/<pid>/; 0 where there is none.
long fieldKb(qint64 pid, const char *file, const QByteArray &field)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// Sum over the tree of one "<field>: <n> kB" line of a file under /proc/<pid>/.
long sumField(qint64 rootPid, const char *file, const QByteArray &field)
{
    long total = 0;
    for (qint64 pid : processTree(rootPid))
        total += fieldKb(pid, file, field);
    return total;
}

} // namespace

long treeRssKb(qint64 rootPid)
{
    return sumField(rootPid, "status", "VmRSS:");
}

long treePssKb(qint64 rootPid)
{
    return sumField(rootPid, "smaps_rollup", "Pss:");
}

void resetTreePeaks(qint64 rootPid)
{
    for (qint64 pid : processTree(rootPid)) {
        QFile f(QStringLiteral("/proc/%1/clear_refs").arg(pid));
        // "5" resets the peak resident size only; the pages themselves are untouched.
        if (f.open(QIODevice::WriteOnly))
            f.write("5");
    }
}

long treePeakRssKb(qint64 rootPid)
{
    return sumField(rootPid, "status", "VmHWM:");
}

long treeCpuMs(qint64 rootPid)
{
    static const long ticks = sysconf(_SC_CLK_TCK);
    long total = 0;
    for (qint64 pid : processTree(rootPid)) {
        // From the state as the first field: utime and stime are the 12th and 13th.
        const QList<QByteArray> fields = statFields(pid);
        if (fields.size() > 12)
            total += fields.at(11).toLong() + fields.at(12).toLong();
    }
    return ticks > 0 ? total * 1000 / ticks : 0;
}

long statusKb(qint64 pid, const QByteArray &field)
{
    return fieldKb(pid, "status", field);
}
