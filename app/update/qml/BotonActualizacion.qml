// SPDX-License-Identifier: MIT
// A button of the update dialog, usable from the keyboard alone: Tab reaches it, Space, Enter
// and Return press it, and a ring shows where the keyboard is.
import QtQuick
import QtQuick.Controls.Material

Button {
    id: boton

    // The colour of the ring.
    property color acento

    focusPolicy: Qt.StrongFocus
    font.capitalization: Font.MixedCase
    Accessible.name: text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    Rectangle {
        objectName: "anilloFoco"
        anchors.fill: parent
        anchors.topMargin: boton.topInset - 3
        anchors.bottomMargin: boton.bottomInset - 3
        anchors.leftMargin: boton.leftInset - 3
        anchors.rightMargin: boton.rightInset - 3
        radius: 6
        color: "transparent"
        border.width: 2
        border.color: boton.acento
        visible: boton.visualFocus
    }
}
