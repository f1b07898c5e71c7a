// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QString>

// A property every input must keep; a broken one is a finding, reported like a crash so that
// libFuzzer keeps the input.
#define FUZZ_CHECK(condicion)                                                                      \
    do {                                                                                           \
        if (!(condicion)) {                                                                        \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condicion);  \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

// The input as the page's text: pages send UTF-8 over the channel, and bytes that are not
// UTF-8 arrive as replacement characters.
inline QString textoDe(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}
