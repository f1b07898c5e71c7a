// SPDX-License-Identifier: MIT
// One benefit: its icon in a soft accent square, then its text, which wraps.
import QtQuick
import Vecinara

Item {
    id: punto

    property color acento
    property color fondoIcono
    property color colorTexto
    property url icono
    property string texto

    width: parent ? parent.width : 0
    implicitHeight: Math.max(cuadro.height, etiqueta.implicitHeight)

    Rectangle {
        id: cuadro
        width: 40
        height: 40
        radius: 10
        anchors.verticalCenter: parent.verticalCenter
        color: punto.fondoIcono

        IconoTenido {
            anchors.centerIn: parent
            width: 22
            height: 22
            fuente: punto.icono
            color: punto.acento
        }
    }

    Text {
        id: etiqueta
        objectName: "textoPunto"
        anchors.left: cuadro.right
        anchors.leftMargin: 14
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: punto.texto
        wrapMode: Text.Wrap
        font.family: App.tema.fontFamily
        font.pixelSize: 15 * App.escalaTexto
        color: punto.colorTexto
    }
}
