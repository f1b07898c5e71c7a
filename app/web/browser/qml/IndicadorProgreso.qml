// SPDX-License-Identifier: MIT
// An indeterminate progress ring drawn with plain items, so that a page view needs no controls
// style on its way to the first page.
import QtQuick
import Vecinara

Item {
    id: indicador

    property color color: App.tema.primary
    property bool running: visible
    readonly property real grosor: 4

    implicitWidth: 40
    implicitHeight: 40

    // The faint track.
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        antialiasing: true
        border.width: indicador.grosor
        border.color: Qt.rgba(indicador.color.r, indicador.color.g, indicador.color.b, 0.2)
    }

    // A quarter of the ring, turning.
    Item {
        id: giro
        anchors.fill: parent

        Item {
            width: giro.width / 2
            height: giro.height / 2
            clip: true

            Rectangle {
                width: giro.width
                height: giro.height
                radius: width / 2
                color: "transparent"
                antialiasing: true
                border.width: indicador.grosor
                border.color: indicador.color
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: indicador.running
        }
    }
}
