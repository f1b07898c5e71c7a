// SPDX-License-Identifier: MIT
// Stand-in for the main browser view: a page that keeps every key it receives and, like the
// real view when its browser is created, can take the keyboard by itself.
import QtQuick

Item {
    property string urlInicial
    property int recargas
    property Item sitioDialogos
    signal ventanaPedida(string url)

    function enfocar() { pagina.forceActiveFocus() }

    TextInput {
        id: pagina
        objectName: "pagina"
        anchors.fill: parent
        focus: true
    }
}
