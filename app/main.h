// SPDX-License-Identifier: MIT
#pragma once

class MyApp;
class QQmlEngine;

// Start-up of the application: silences debug printing, readies the platform services and the
// date data, decides the initial language and creates the root.
MyApp *appMain(QQmlEngine *engine);
