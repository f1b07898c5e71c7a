// SPDX-License-Identifier: MIT
#include "engine.h"

namespace engine {

// The application library is the QML module folder "Vecinara" inside the data root; the Qt
// engine takes the data root as its import path.
EngineProject makeProject(const NativeString &root)
{
#ifdef _WIN32
    const NativeString sep = L"\\";
    return {root + sep + L"assets", root + sep + L"icudtl.dat", root + sep + L"Vecinara", {}, {}, {}};
#else
    const NativeString sep = "/";
    return {root + sep + "assets", root + sep + "icudtl.dat", root + sep + "Vecinara", {}, {}, {}};
#endif
}

} // namespace engine
