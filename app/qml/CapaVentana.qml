// SPDX-License-Identifier: MIT
// The pop-up window's place in the screen: at most one window, keyed by its address. Another
// address builds a new window with a new browser; the same address keeps the one there is.
import QtQuick
import Vecinara
import Vecinara.Web

Item {
    id: capa

    property string direccion
    signal cerrar()
    // A window opened by the pop-up's page takes the pop-up's place.
    signal ventanaPedida(string url)

    // Gives the keyboard back to the pop-up's page.
    function enfocar() {
        if (ventanas.count > 0)
            ventanas.itemAt(0).enfocar()
    }

    Repeater {
        id: ventanas
        model: capa.direccion !== "" ? [capa.direccion] : []
        delegate: VentanaEmergente {
            required property string modelData
            objectName: "ventanaEmergente"
            width: capa.width
            height: capa.height
            direccion: modelData
            onCerrar: capa.cerrar()
            onVentanaPedida: url => capa.ventanaPedida(url)
        }
    }
}
