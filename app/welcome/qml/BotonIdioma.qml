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

    // How selected it looks, 0 to 1: a change of selection fades over 200 ms, while the
    // colours it mixes follow the theme (whose changes fade on their own).
    property real seleccion: seleccionado ? 1 : 0
    Behavior on seleccion { NumberAnimation { duration: 200 } }

    function mezcla(a, b, t) {
        return Qt.rgba(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                       a.a + (b.a - a.a) * t)
    }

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

    // Tab is the overlay's to lead (round its own controls, scrolling to each), not Qt's chain.
    signal tabulado(int paso)
    Keys.onTabPressed: (evento) => tabulado(evento.modifiers & Qt.ShiftModifier ? -1 : 1)
    Keys.onBacktabPressed: tabulado(-1)

    background: Rectangle {
        radius: 20
        color: boton.mezcla(boton.fondoSinSeleccion, boton.fondoSeleccion, boton.seleccion)
        border.width: 1
        border.color: boton.mezcla(boton.bordeTenue, boton.acento, boton.seleccion)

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
        color: boton.mezcla(boton.textoSecundario, boton.acento, boton.seleccion)
    }
}
