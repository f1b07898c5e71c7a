// SPDX-License-Identifier: MIT
// The entry helpers and the entry function itself: ToUtf8 directly, and vecinara_app_test.exe
// (the real entry function with the test engine) started as a separate process.
#include "harness.h"
#include "utils.h"

#include <windows.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

TEST(to_utf8_converts_or_gives_empty_text)
{
    struct Row {
        const wchar_t *text;
        std::string expected;
    };
    const Row rows[] = {
        { nullptr, "" }, { L"", "" }, { L"\xD800", "" }, // unpaired high surrogate
        { L"a\xDC00z", "" }, // unpaired low surrogate inside a text
        { L"b c", "b c" }, { L"\x00F1", "\xC3\xB1" }, // ñ
        { L"\xD83D\xDE00", "\xF0\x9F\x98\x80" }, // a pair: U+1F600
    };
    for (const Row &row : rows)
        CHECK_EQ(ToUtf8(row.text), row.expected);
}

namespace {

std::wstring ProgramBeside(const wchar_t *name)
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder.resize(folder.find_last_of(L'\\') + 1);
    return folder + name;
}

struct Run {
    DWORD exitCode = 0xFFFFFFFF;
    std::multimap<std::string, std::string> report;
    std::vector<std::string> arguments;

    [[nodiscard]] std::string value(const std::string &key) const
    {
        const auto found = report.find(key);
        return found == report.end() ? "<missing>" : found->second;
    }
};

// Starts vecinara_app_test.exe with the given argument text and failure setting (and, when
// given, the status with which its application ends it), waits for it and reads back its
// report.
Run RunProgram(const std::wstring &arguments, const char *failure, const char *exitStatus = "")
{
    Run run;
    const std::wstring program = ProgramBeside(L"vecinara_app_test.exe");
    wchar_t reportPath[MAX_PATH];
    wchar_t tempFolder[MAX_PATH];
    GetTempPathW(MAX_PATH, tempFolder);
    GetTempFileNameW(tempFolder, L"vrp", 0, reportPath);
    char reportPathUtf8[MAX_PATH * 3];
    WideCharToMultiByte(
        CP_ACP, 0, reportPath, -1, reportPathUtf8, sizeof(reportPathUtf8), nullptr, nullptr);

    SetEnvironmentVariableW(L"VECINARA_TEST_REPORT", reportPath);
    SetEnvironmentVariableA("VECINARA_TEST_FAIL", failure);
    SetEnvironmentVariableA("VECINARA_TEST_EXIT", *exitStatus ? exitStatus : nullptr);
    std::wstring commandLine = L"\"" + program + L"\"" + arguments;
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process {};
    const bool started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr,
        FALSE, 0, nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableW(L"VECINARA_TEST_REPORT", nullptr);
    SetEnvironmentVariableW(L"VECINARA_TEST_FAIL", nullptr);
    SetEnvironmentVariableW(L"VECINARA_TEST_EXIT", nullptr);
    if (!started) {
        harness::fail(__FILE__, __LINE__, "could not start vecinara_app_test.exe");
        return run;
    }
    if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
        harness::fail(__FILE__, __LINE__, "vecinara_app_test.exe did not end within 30 s");
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 5000);
    }
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    std::ifstream file(reportPathUtf8, std::ios::binary);
    for (std::string line; std::getline(file, line);) {
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "arg")
            run.arguments.push_back(value);
        else
            run.report.emplace(key, value);
    }
    file.close();
    DeleteFileW(reportPath);
    return run;
}

std::string Join(const std::vector<std::string> &texts)
{
    std::string joined;
    for (const std::string &text : texts)
        joined += "[" + text + "]";
    return joined;
}

} // namespace

TEST(program_passes_arguments_as_utf8_and_exits_zero_when_closed)
{
    struct Row {
        std::wstring commandLineArguments;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        { L" a \"b c\" \x00F1", { "a", "b c", "\xC3\xB1" } },
        { L"", {} },
    };
    for (const Row &row : rows) {
        const Run run = RunProgram(row.commandLineArguments, "");
        CHECK_EQ(run.exitCode, 0ul);
        CHECK_EQ(Join(run.arguments), Join(row.expected));
        CHECK_EQ(run.value("browserStartedFirst"), std::string("1"));
        CHECK_EQ(run.value("shows"), std::string("1"));
        CHECK_EQ(run.value("frames"), std::string("1"));
        CHECK_EQ(run.value("controllersAlive"), std::string("0"));
        CHECK_EQ(run.value("library"), std::string("data\\Vecinara"));
        // The version block's, handed to the application through the engine.
        CHECK_EQ(run.value("productVersion"), std::string("1.0.2+13"));
        CHECK(run.value("dispatched") != "0" && run.value("dispatched") != "<missing>");
        const auto plugins = run.report.equal_range("plugin");
        std::vector<std::string> order;
        for (auto it = plugins.first; it != plugins.second; ++it)
            order.push_back(it->second);
        CHECK_EQ(Join(order), std::string("[first][second]"));
    }
}

TEST(program_exits_one_unshown_when_engine_or_view_fails)
{
    for (const char *failure : { "engine", "view" }) {
        const Run run = RunProgram(L" a", failure);
        CHECK_EQ(std::string(failure) + " exit " + std::to_string(run.exitCode),
            std::string(failure) + " exit 1");
        CHECK_EQ(run.value("shows"), std::string("0"));
        CHECK_EQ(run.value("quitPending"), std::string("0"));
        CHECK_EQ(run.value("controllersAlive"), std::string("0"));
        CHECK_EQ(run.report.count("plugin"), 0u);
    }
}

// The update ends the program once its installer runs: the application asks the engine, and
// the host closes its window and leaves its own message loop (which Qt's exit cannot reach),
// with the status asked for. Without that the program would run on beside its installer.
TEST(program_ends_when_the_application_ends_it)
{
    for (const char *status : { "0", "3" }) {
        const Run run = RunProgram(L"", "", status);
        CHECK_EQ(std::to_string(run.exitCode), std::string(status));
        CHECK_EQ(run.value("shows"), std::string("1"));
        CHECK_EQ(run.value("frames"), std::string("1"));
        CHECK_EQ(run.value("controllersAlive"), std::string("0"));
        CHECK_EQ(run.value("quitPending"), std::string("0"));
    }
}
