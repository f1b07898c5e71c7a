// SPDX-License-Identifier: MIT
// The welcome overlay's place in the screen.
import QtQuick
import Vecinara

Item {
    id: capaBienvenida

    // The welcome has been stored as seen; the screen removes this layer.
    signal cerrar()

    VistaBienvenida {
        objectName: "welcomeOverlay"
        anchors.fill: parent
        onCerrar: capaBienvenida.cerrar()
    }
}
