// SPDX-License-Identifier: MIT
// On Windows the program's version is read from its own executable's version block, so the
// build number the update check compares is the one the installer shipped.
#include "package_info.h" // host/win32

#include <string>

std::string productVersionFromVersionBlock()
{
    return ReadVersionString(L"ProductVersion");
}
