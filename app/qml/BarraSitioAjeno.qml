// SPDX-License-Identifier: MIT
// The bar over the main view while it shows a page outside the platform's domain (a sign-in or
// payment provider, or wherever a page took it): whose page it is, whether its connection is
// secure, and the way back to the platform.
import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Vecinara

Rectangle {
    id: barra

    // The site's host as shown to the user.
    property string host
    // Whether the page came over a secure connection.
    property bool segura: false
    // The button back to the platform's home was pressed.
    signal volver()

    readonly property var textos: App.traducciones.translations
    function textoDe(clave) { return textos[clave] !== undefined ? textos[clave] : "" }

    readonly property bool oscuro: App.tema.oscuro
    readonly property color colorTexto: oscuro ? "#FFFFFF" : Qt.rgba(0, 0, 0, 0.87)
    readonly property color colorAviso: oscuro ? "#F87171" : "#B91C1C"

    objectName: "barraSitioAjeno"
    implicitHeight: 40
    color: oscuro ? "#1E293B" : "#F5F5F5"
    Accessible.role: Accessible.ToolBar
    Accessible.name: textoDe("sitio_ajeno_barra").replace("{host}", barra.host)

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: App.tema.divider
    }

    Shape {
        id: icono
        objectName: barra.segura ? "iconoSegura" : "iconoNoSegura"
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            scale: Qt.size(16 / 24, 16 / 24)
            strokeColor: barra.segura ? barra.colorTexto : barra.colorAviso
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            // A closed lock, or a warning sign.
            PathSvg {
                path: barra.segura
                    ? "M 5 11 L 19 11 L 19 21 L 5 21 Z M 8 11 L 8 7.5 A 4 4 0 0 1 16 7.5 L 16 11"
                    : "M 12 3 L 22 20 L 2 20 Z M 12 9.5 L 12 14 M 12 17 L 12 17.2"
            }
        }
    }

    Text {
        id: noSegura
        objectName: "textoNoSegura"
        anchors.left: icono.right
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        visible: !barra.segura
        width: visible ? implicitWidth : 0
        text: barra.textoDe("sitio_ajeno_no_segura")
        color: barra.colorAviso
        textFormat: Text.PlainText
        font.family: App.tema.fontFamily
        font.pixelSize: 13 * App.escalaTexto
        font.weight: Font.Medium
    }

    Rectangle {
        id: separador
        anchors.left: noSegura.right
        anchors.leftMargin: noSegura.visible ? 8 : 0
        anchors.verticalCenter: parent.verticalCenter
        visible: noSegura.visible
        width: visible ? 1 : 0
        height: 16
        color: App.tema.divider
    }

    // The host, cut at its start when too long: its end names the site.
    Text {
        objectName: "hostSitioAjeno"
        anchors.left: separador.right
        anchors.leftMargin: 8
        anchors.right: volver.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: barra.host
        color: barra.colorTexto
        elide: Text.ElideLeft
        maximumLineCount: 1
        textFormat: Text.PlainText
        font.family: App.tema.fontFamily
        font.pixelSize: 13 * App.escalaTexto
        font.weight: Font.Medium
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    ToolButton {
        id: volver
        objectName: "botonVolverPlataforma"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        height: 32
        focusPolicy: Qt.TabFocus
        text: barra.textoDe("sitio_ajeno_volver")
        font.family: App.tema.fontFamily
        font.pixelSize: 13 * App.escalaTexto
        palette.buttonText: barra.colorTexto
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        Accessible.name: text
        Accessible.onPressAction: clicked()
        onClicked: barra.volver()
    }
}
