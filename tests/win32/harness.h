// SPDX-License-Identifier: MIT
// A small test harness for the Wine tests (Qt Test is not available for MinGW here): TEST
// registers a case, CHECK and CHECK_EQ record failures and let the case go on.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace harness {

// A TEST builds a static Registrar, whose constructor appends a Case to the list behind cases()
// during static initialisation, so the list is complete before main walks it. CHECK and CHECK_EQ
// report through fail and return nothing, so the body runs on after a failure.
struct Case {
    const char *name;
    void (*run)();
};

// Backed by a function-local static, so a registrar in another source file can append before that
// file's own statics exist.
std::vector<Case> &cases();
void fail(const char *file, int line, const std::string &what);

struct Registrar {
    Registrar(const char *name, void (*run)()) { cases().push_back({ name, run }); }
};

template <typename T> std::string show(const T &value)
{
    // A type without operator<< prints as "<value>", so CHECK_EQ needs only == from it.
    std::ostringstream out;
    if constexpr (requires { out << value; })
        out << value;
    else
        out << "<value>";
    return out.str();
}

} // namespace harness

// The extra level lets arguments expand before ## pastes them.
#define HARNESS_JOIN2(a, b) a##b
#define HARNESS_JOIN(a, b) HARNESS_JOIN2(a, b)
// Declared first so that the registrar can take its address; the braces after the macro become the
// body.
#define TEST(name)                                                                                 \
    static void name();                                                                            \
    static const harness::Registrar HARNESS_JOIN(registrar_, name)(#name, &name);                  \
    static void name()

#define CHECK(condition)                                                                           \
    do {                                                                                           \
        if (!(condition))                                                                          \
            harness::fail(__FILE__, __LINE__, "CHECK(" #condition ")");                            \
    } while (false)

// Each operand is bound once, so one with side effects is not evaluated again for the message.
#define CHECK_EQ(actual, expected)                                                                 \
    do {                                                                                           \
        const auto &harnessActual = (actual);                                                      \
        const auto &harnessExpected = (expected);                                                  \
        if (!(harnessActual == harnessExpected))                                                   \
            harness::fail(__FILE__, __LINE__,                                                      \
                std::string(#actual " == " #expected ": got ") + harness::show(harnessActual)      \
                    + ", expected " + harness::show(harnessExpected));                             \
    } while (false)
