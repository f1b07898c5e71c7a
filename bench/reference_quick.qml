// SPDX-License-Identifier: MIT
import QtQuick

Item {
    Text {
        x: 24
        y: 24
        text: "Vecinara - Gestión de comunidades"
        font.pixelSize: 16
        color: "#1E293B"
    }
}
