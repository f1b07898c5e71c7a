// SPDX-License-Identifier: MIT
// The welcome overlay's place in the screen.
import QtQuick

Item {
    signal cerrar()
}
