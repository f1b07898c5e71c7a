// SPDX-License-Identifier: MIT
// Helpers of the process entry: a console for debugging and the command line as UTF-8.
#pragma once

#include <string>
#include <vector>

// Creates a console of the process's own and points standard output and error at it.
void OpenDebugConsole();

// The command-line arguments after the program's path, as UTF-8 texts.
std::vector<std::string> CollectArguments();

// UTF-8 form of a null-terminated UTF-16 text; empty for null or invalid UTF-16.
std::string ToUtf8(const wchar_t *text);
