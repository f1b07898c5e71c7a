// SPDX-License-Identifier: MIT
// Resident memory of a process and every process it started, as the benchmarks weigh programs
// (the embedded browser's helper processes included).
#pragma once

#include <QtGlobal>

// Sum of VmRSS, in kB, over the process and all its descendants.
long treeRssKb(qint64 rootPid);
