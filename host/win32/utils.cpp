// SPDX-License-Identifier: MIT
#include "utils.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <io.h>
#include <iostream>

// Gives the process a console for its standard streams and turns UTF-16 text, such as its command
// line, into UTF-8. CollectArguments sends each argument through ToUtf8, which measures first and
// converts second.
void OpenDebugConsole()
{
    if (!AllocConsole())
        return;
    FILE *unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio(true);
}

std::vector<std::string> CollectArguments()
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments)
        return {};

    std::vector<std::string> texts;
    // An argument that cannot be converted stays in the list as an empty string, so the later ones
    // keep their positions.
    for (int i = 1; i < count; ++i)
        texts.push_back(ToUtf8(arguments[i]));
    // The array and its strings are one allocation, so one call frees both.
    LocalFree(arguments);
    return texts;
}

std::string ToUtf8(const wchar_t *text)
{
    if (!text)
        return {};
    const int measured = WideCharToMultiByte(
        CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    // The measure counts the terminator; 0 means failure.
    const int length = measured - 1;
    if (measured == 0 || length == 0)
        return {};

    std::string result(static_cast<std::size_t>(length), '\0');
    // Passing the length without the terminator fills the string exactly: "ñ" measures 3, so 2
    // bytes are written.
    const int converted = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text,
        static_cast<int>(wcslen(text)), result.data(), length, nullptr, nullptr);
    if (converted == 0)
        return {};
    return result;
}
