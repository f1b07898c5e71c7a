// SPDX-License-Identifier: MIT
// One pill of the language selector: the language's name in its own language.
import QtQuick
import QtQuick.Templates as T
import Vecinara

T.AbstractButton {
    id: boton

    property string codigo
    property bool seleccionado: false
    // Colours of the overlay's theme.
    property color acento
    property color fondoSeleccion
    property color fondoSinSeleccion
    property color bordeTenue
    property color textoSecundario

    objectName: "idioma_" + codigo
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    implicitWidth: etiqueta.implicitWidth + 32
    implicitHeight: etiqueta.implicitHeight + 16

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: seleccionado
    Accessible.onPressAction: clicked()

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: 20
        color: boton.seleccionado ? boton.fondoSeleccion : boton.fondoSinSeleccion
        border.width: 1
        border.color: boton.seleccionado ? boton.acento : boton.bordeTenue
        Behavior on color { ColorAnimation { duration: 200 } }
        Behavior on border.color { ColorAnimation { duration: 200 } }

        // Keyboard focus ring, outside the pill so it never hides the selection.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -4
            radius: 24
            color: "transparent"
            border.width: 2
            border.color: boton.acento
            visible: boton.visualFocus
        }
    }

    contentItem: Text {
        id: etiqueta
        text: boton.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: App.tema.fontFamily
        font.pixelSize: 13 * App.escalaTexto
        font.weight: boton.seleccionado ? Font.DemiBold : Font.Normal
        color: boton.seleccionado ? boton.acento : boton.textoSecundario
        Behavior on color { ColorAnimation { duration: 200 } }
    }
}
