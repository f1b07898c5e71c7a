// SPDX-License-Identifier: MIT
#include "process_tree.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <set>

long treeRssKb(qint64 rootPid)
{
    // Every process whose ancestry leads to rootPid.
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
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray s = stat.readAll();
            const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && tree.count(fields.at(1).toLongLong())) {
                tree.insert(pid);
                grew = true;
            }
        }
    }
    long total = 0;
    for (qint64 pid : tree) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                total += line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return total;
}
