// SPDX-License-Identifier: MIT
#include "memoria_libre.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void devolverMemoriaLibre()
{
#if defined(__GLIBC__)
    // Also the free pages in the middle of the heap, not only at its end.
    malloc_trim(0);
#endif
}
