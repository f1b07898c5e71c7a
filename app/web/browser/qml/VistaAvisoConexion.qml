// SPDX-License-Identifier: MIT
// The program's own notice over a page that could not be loaded: what happened, which host, what
// to do, and a button that tries again at once. The tries on their own are the notice's logic.
import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Shapes
import Vecinara
import Vecinara.Web

FocusScope {
    id: aviso
    objectName: "avisoConexion"

    required property AvisoConexion estado

    readonly property bool oscuro: App.tema.oscuro
    readonly property color azul: "#2563EB"
    readonly property color colorTitulo: oscuro ? "#FFFFFF" : "#1E293B"
    readonly property color colorTexto: oscuro ? "#CBD5E1" : "#475569"
    readonly property var textos: App.traducciones.translations

    function texto(clave) { return textos[clave] !== undefined ? textos[clave] : "" }

    visible: estado.visible

    // The failed page underneath takes no pointer input while the notice covers it.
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
        width: Math.min(480, aviso.width - 48)
        spacing: 14

        // A cloud with a stroke through it, or a lock for a connection that is not secure.
        Shape {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 6
            width: 56
            height: 56
            layer.enabled: true
            layer.samples: 4
            ShapePath {
                scale: Qt.size(56 / 24, 56 / 24)
                strokeColor: aviso.estado.inseguro ? "#EF4444" : aviso.azul
                strokeWidth: 1.6
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                PathSvg {
                    path: aviso.estado.inseguro
                        ? "M 6 11 L 18 11 L 18 21 L 6 21 Z M 8.5 11 L 8.5 7.5 A 3.5 3.5 0 0 1 15.5 7.5 L 15.5 11 M 12 15 L 12 17"
                        : "M 7 18 L 17.5 18 A 4 4 0 0 0 17.5 10 A 6 6 0 0 0 6 10.5 A 3.75 3.75 0 0 0 7 18 Z M 3 3 L 21 21"
                }
            }
        }

        Text {
            objectName: "avisoTitulo"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: aviso.texto(aviso.estado.inseguro ? "conexion_insegura_titulo" : "sin_conexion_titulo")
            color: aviso.colorTitulo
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
            text: aviso.texto(aviso.estado.inseguro ? "conexion_insegura_texto" : "sin_conexion_texto")
                      .replace("{host}", aviso.estado.host)
            color: aviso.colorTexto
            lineHeight: 1.25
            font.family: App.tema.fontFamily
            font.pixelSize: 15 * App.escalaTexto
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Button {
            id: boton
            objectName: "avisoReintentar"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            focus: true
            highlighted: true
            leftPadding: 24
            rightPadding: 24
            text: aviso.texto("reintentar")
            font.capitalization: Font.MixedCase
            font.family: App.tema.fontFamily
            font.pixelSize: 15 * App.escalaTexto
            Material.theme: aviso.oscuro ? Material.Dark : Material.Light
            Material.accent: aviso.azul
            Accessible.name: text
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: aviso.estado.reintentar()
        }
    }
}
