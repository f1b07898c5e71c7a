// SPDX-License-Identifier: MIT
// A line icon drawn in one colour of the overlay's choice, by a shader compiled with the program.
import QtQuick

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

    ShaderEffect {
        anchors.fill: parent
        readonly property Image source: dibujo
        readonly property color color: icono.color
        fragmentShader: "tinta.frag.qsb"
    }
}
