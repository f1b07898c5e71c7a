// SPDX-License-Identifier: MIT
#pragma once

// Hands the free pages of the program's heap back to the system. For steps that make and drop
// megabytes of temporary buffers in a row: the allocator keeps such freed memory for later, and
// as the holes rarely fit what comes next, the program would grow by much more than it holds.
void devolverMemoriaLibre();
