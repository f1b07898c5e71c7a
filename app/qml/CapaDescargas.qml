// SPDX-License-Identifier: MIT
// The downloads panel's place in the screen: the bottom right corner, over the pages and the
// pop-up window.
import QtQuick
import Vecinara
import Vecinara.Web

Item {
    id: capa

    // The panel was closed from the keyboard: the page on top takes it back.
    signal soltarTeclado()

    PanelDescargas {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        onSoltarTeclado: capa.soltarTeclado()
    }
}
