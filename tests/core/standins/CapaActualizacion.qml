// SPDX-License-Identifier: MIT
import QtQuick

Item {
    property int comprobaciones: 0
    function comprobar() { comprobaciones++ }
}
