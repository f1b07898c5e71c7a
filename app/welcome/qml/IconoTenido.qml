// SPDX-License-Identifier: MIT
// A line icon drawn in one colour of the overlay's choice.
import QtQuick
import Qt5Compat.GraphicalEffects

Item {
    id: icono

    property url fuente
    property color color

    implicitWidth: 24
    implicitHeight: 24

    Image {
        id: dibujo
        anchors.fill: parent
        source: icono.fuente
        sourceSize: Qt.size(icono.width * 2, icono.height * 2)
        smooth: true
        visible: false
    }

    ColorOverlay {
        anchors.fill: dibujo
        source: dibujo
        color: icono.color
    }
}
