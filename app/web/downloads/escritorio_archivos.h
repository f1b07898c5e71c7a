// SPDX-License-Identifier: MIT
#pragma once

#include "core/services.h"

#include <QString>

#include <memory>

// The desktop's handling of the user's files: a file opened in its own program, a file shown in
// the file manager.
class EscritorioArchivos {
public:
    virtual ~EscritorioArchivos() = default;
    // Opens the file or folder with the desktop's program for it; answers whether it was taken.
    virtual bool abrir(const QString &ruta) = 0;
    // Shows the file selected in the file manager, else opens the folder that holds it.
    virtual void mostrarEnCarpeta(const QString &ruta) = 0;
};

namespace Services {
inline EscritorioArchivos *escritorioArchivos()
{
    return Slot<EscritorioArchivos>::get();
}
// The real one: QDesktopServices, and the file manager over D-Bus where there is one.
[[nodiscard]] std::unique_ptr<EscritorioArchivos> makeEscritorioArchivos();
} // namespace Services

VECINARA_DECLARE_SERVICE_SLOT(EscritorioArchivos)
