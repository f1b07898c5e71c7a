// SPDX-License-Identifier: MIT
// main() for a test that runs the real embedded Chromium in-process: drawn in software (Xvfb has
// no GPU), the engine set up before the application object as Qt WebEngine requires.
#pragma once

#include <QTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#define VECINARA_WEBENGINE_TEST_MAIN(TestObject, Application)                                     \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");                                    \
        QtWebEngineQuick::initialize();                                                            \
        Application app(argc, argv);                                                               \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
