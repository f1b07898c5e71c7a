// SPDX-License-Identifier: MIT
// Memory of a process and every process it started, as the benchmarks weigh programs (the
// embedded browser's helper processes included).
#pragma once

#include <QtGlobal>

// Sum of VmRSS, in kB, over the process and all its descendants.
long treeRssKb(qint64 rootPid);
// Sum of the proportional set size, in kB, over the process and all its descendants: each
// shared page counts once in all, split among the processes that map it.
long treePssKb(qint64 rootPid);
