// SPDX-License-Identifier: MIT
// Memory of a process and every process it started, as the benchmarks weigh programs (the
// embedded browser's helper processes included).
#pragma once

#include <QByteArray>
#include <QtGlobal>

// Sum of VmRSS, in kB, over the process and all its descendants.
long treeRssKb(qint64 rootPid);
// Sum of the proportional set size, in kB, over the process and all its descendants: each
// shared page counts once in all, split among the processes that map it.
long treePssKb(qint64 rootPid);
// Starts the peak resident size (VmHWM) of the process and all its descendants afresh from what
// each holds now. The kernel keeps the peaks from then on, so nothing has to sample and take
// processor time from what is measured.
void resetTreePeaks(qint64 rootPid);
// Sum of VmHWM, in kB, over the process and all its descendants: the sum of each process's own
// peak, an upper bound on the tree's peak at any one moment.
long treePeakRssKb(qint64 rootPid);
// Processor time, in ms, that the process and all its descendants have used so far (their
// threads included).
long treeCpuMs(qint64 rootPid);
// One "<field>: <n> kB" line of the process's /proc status ("VmRSS:", "VmHWM:"); 0 if none.
long statusKb(qint64 pid, const QByteArray &field);
