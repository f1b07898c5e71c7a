// SPDX-License-Identifier: MIT
// The start button: as wide as the column, always enabled.
import QtQuick
import QtQuick.Templates as T
import Vecinara

T.AbstractButton {
    id: boton

    property color acento

    objectName: "botonEmpezar"
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    implicitHeight: etiqueta.implicitHeight + 36

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: clicked()

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    // Tab is the overlay's to lead (round its own controls, scrolling to each), not Qt's chain.
    signal tabulado(int paso)
    Keys.onTabPressed: (evento) => tabulado(evento.modifiers & Qt.ShiftModifier ? -1 : 1)
    Keys.onBacktabPressed: tabulado(-1)

    background: Rectangle {
        radius: 12
        color: boton.down ? Qt.darker(boton.acento, 1.15)
                          : boton.hovered ? Qt.lighter(boton.acento, 1.08)
                                          : boton.acento
        Behavior on color { ColorAnimation { duration: 120 } }

        Rectangle {
            anchors.fill: parent
            anchors.margins: -4
            radius: 16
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
        elide: Text.ElideRight
        font.family: App.tema.fontFamily
        font.pixelSize: 16 * App.escalaTexto
        font.weight: Font.DemiBold
        color: "#FFFFFF"
    }
}
