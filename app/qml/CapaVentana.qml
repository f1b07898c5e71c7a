// SPDX-License-Identifier: MIT
// The pop-up window's place in the screen.
import QtQuick

Item {
    property string direccion
    signal cerrar()
}
