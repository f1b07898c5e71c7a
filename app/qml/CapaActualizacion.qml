// SPDX-License-Identifier: MIT
// Where the update check shows its dialog over the screen.
import QtQuick

Item {
    // Runs the update check once.
    function comprobar() {}
}
