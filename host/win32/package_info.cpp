// SPDX-License-Identifier: MIT
#include "package_info.h"

#include "utils.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <iterator>
#include <vector>

// Splits a version text and reads strings from the running executable's version block.
// ReadPackageInfo calls ReadVersionString once per name, and each call finds and loads the block
// anew, so nothing is shared between calls. Only ProductVersion then goes through
// SplitProductVersion, where "1.0.2+13+x" gives "1.0.2" and "13". A failed read gives an empty
// string, which splits into two empty parts.
VersionParts SplitProductVersion(std::string_view productVersion)
{
    const auto plus = productVersion.find('+');
    if (plus == std::string_view::npos)
        return { std::string(productVersion), {} };
    const std::string_view rest = productVersion.substr(plus + 1);
    return { std::string(productVersion.substr(0, plus)),
        std::string(rest.substr(0, rest.find('+'))) };
}

std::string ReadVersionString(const wchar_t *name)
{
    wchar_t path[MAX_PATH * 4];
    const DWORD pathLength = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    // A path that does not fit is cut and its length comes back as the buffer size, so equality
    // means failure too.
    if (pathLength == 0 || pathLength >= std::size(path))
        return {};

    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0)
        return {};
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(path, 0, size, block.data()))
        return {};

    // The strings live under the block's first language and code page.
    struct Translation {
        WORD language;
        WORD codePage;
    };
    // This pair is used when the block lists no translation; the query then starts with
    // \StringFileInfo\040904b0\.
    Translation translation { 0x0409, 1200 };
    void *value = nullptr;
    UINT valueLength = 0;
    if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &valueLength)
        && valueLength >= sizeof(Translation))
        translation = *static_cast<const Translation *>(value);

    wchar_t query[128];
    std::swprintf(query, std::size(query), L"\\StringFileInfo\\%04x%04x\\%ls", translation.language,
        translation.codePage, name);
    if (!VerQueryValueW(block.data(), query, &value, &valueLength) || valueLength == 0)
        return {};
    // The value may lack its terminator; copy exactly the characters it has.
    std::wstring text(static_cast<const wchar_t *>(value), valueLength);
    // The reported length may count the terminator, so cut at the first null.
    text.resize(wcsnlen(text.c_str(), text.size()));
    return ToUtf8(text.c_str());
}

PackageInfo ReadPackageInfo()
{
    const VersionParts parts = SplitProductVersion(ReadVersionString(L"ProductVersion"));
    return { ReadVersionString(L"ProductName"), ReadVersionString(L"InternalName"), parts.version,
        parts.buildNumber };
}
