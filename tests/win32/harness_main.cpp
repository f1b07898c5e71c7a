// SPDX-License-Identifier: MIT
// Runs every registered case; the last line is "N passed, N failed".
#include "harness.h"

#include <cstdio>

namespace harness {

namespace {
int failuresInCase = 0;
std::string currentCase;
} // namespace

std::vector<Case> &cases()
{
    static std::vector<Case> all;
    return all;
}

void fail(const char *file, int line, const std::string &what)
{
    ++failuresInCase;
    std::printf("  %s:%d: %s\n", file, line, what.c_str());
}

} // namespace harness

int main(int argc, char **argv)
{
    // An optional argument picks the cases whose names contain it.
    const std::string filter = argc > 1 ? argv[1] : "";
    int passed = 0;
    int failed = 0;
    for (const harness::Case &testCase : harness::cases()) {
        if (!filter.empty() && std::string(testCase.name).find(filter) == std::string::npos)
            continue;
        harness::failuresInCase = 0;
        testCase.run();
        const bool ok = harness::failuresInCase == 0;
        std::printf("%s %s\n", ok ? "PASS" : "FAIL", testCase.name);
        std::fflush(stdout);
        (ok ? passed : failed)++;
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
