// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

namespace Cripto {

/// @brief A function of the system's libcrypto, loaded the first time any is asked for so that
/// no start of the program pays for it; null where the system has no libcrypto or no such name.
[[nodiscard]] QFunctionPointer funcion(const char *nombre);

/// @brief Sets @p destino to libcrypto's @p nombre; false where it cannot.
template <typename F> bool resolver(F &destino, const char *nombre)
{
    destino = reinterpret_cast<F>(funcion(nombre));
    return destino != nullptr;
}

} // namespace Cripto
