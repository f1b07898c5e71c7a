// SPDX-License-Identifier: MIT
// The running program's name and version, as its version block states them.
#pragma once

#include <string>
#include <string_view>

struct PackageInfo {
    std::string appName; // ProductName
    std::string packageName; // InternalName
    std::string version; // ProductVersion before the "+"
    std::string buildNumber; // ProductVersion after the "+"; empty when there is none
};

struct VersionParts {
    std::string version;
    std::string buildNumber;
};

// Splits "1.0.2+13" at its plus signs: the first piece is the version, the second the build.
VersionParts SplitProductVersion(std::string_view productVersion);

// A string of the running executable's version block, in its first listed language, as UTF-8;
// empty when the block or the string is missing.
std::string ReadVersionString(const wchar_t *name);

// Reads the running executable's version block.
PackageInfo ReadPackageInfo();
