// SPDX-License-Identifier: MIT
import QtQuick

Item {
    property string direccion
    signal cerrar()
}
