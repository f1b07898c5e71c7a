// SPDX-License-Identifier: MIT
// The look of the program's own notices over a page: a picture, what happened, what to do, and
// one button. Each notice says what it shows and what its button does.
import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Shapes
import Vecinara

FocusScope {
    id: marco

    // The picture, as an SVG path in a 24 by 24 box, and its colour.
    property string trazo
    property color colorTrazo: azul
    property string titulo
    property string texto
    property string textoBoton
    // The button's name for tests and tools.
    property string nombreBoton: "avisoBoton"

    signal pulsado()

    readonly property bool oscuro: App.tema.oscuro
    readonly property color azul: "#2563EB"
    readonly property color colorTitulo: oscuro ? "#FFFFFF" : "#1E293B"
    readonly property color colorTexto: oscuro ? "#CBD5E1" : "#475569"

    // The page underneath takes no pointer input while the notice covers it.
    Rectangle {
        anchors.fill: parent
        color: App.tema.pageBackground
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: wheel => wheel.accepted = true
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(480, marco.width - 48)
        spacing: 14

        Shape {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 6
            width: 56
            height: 56
            layer.enabled: true
            layer.samples: 4
            ShapePath {
                scale: Qt.size(56 / 24, 56 / 24)
                strokeColor: marco.colorTrazo
                strokeWidth: 1.6
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                PathSvg { path: marco.trazo }
            }
        }

        Text {
            objectName: "avisoTitulo"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: marco.titulo
            color: marco.colorTitulo
            font.family: App.tema.fontFamily
            font.pixelSize: 22 * App.escalaTexto
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Text {
            objectName: "avisoTexto"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: marco.texto
            color: marco.colorTexto
            lineHeight: 1.25
            font.family: App.tema.fontFamily
            font.pixelSize: 15 * App.escalaTexto
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Button {
            objectName: marco.nombreBoton
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            focus: true
            highlighted: true
            leftPadding: 24
            rightPadding: 24
            text: marco.textoBoton
            font.capitalization: Font.MixedCase
            font.family: App.tema.fontFamily
            font.pixelSize: 15 * App.escalaTexto
            Material.theme: marco.oscuro ? Material.Dark : Material.Light
            Material.accent: marco.azul
            Accessible.name: text
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: marco.pulsado()
        }
    }
}
