// SPDX-License-Identifier: MIT
#include "libcrypto.h"

#include <QLibrary>

namespace Cripto {

QFunctionPointer funcion(const char *nombre)
{
    // Loaded once and kept for the rest of the run: the functions resolved from it stay valid.
    static QLibrary *const libreria = []() -> QLibrary * {
#ifdef Q_OS_WIN
        auto *l = new QLibrary(QStringLiteral("libcrypto-3-x64"));
#else
        auto *l = new QLibrary(QStringLiteral("crypto"), 3);
#endif
        if (l->load())
            return l;
        delete l;
        return nullptr;
    }();
    return libreria ? libreria->resolve(nombre) : nullptr;
}

} // namespace Cripto
