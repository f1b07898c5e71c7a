// SPDX-License-Identifier: MIT
// One download in the panel: its name, its progress or outcome, and what can be done with it.
import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vecinara
import Vecinara.Web

Item {
    id: fila
    objectName: "filaDescarga"

    required property int index
    required property string nombre
    required property int estado
    required property string detalle
    required property real progreso
    required property var estilo

    readonly property bool enCurso: estado === Descargas.EnCurso
    readonly property bool terminada: estado === Descargas.Terminada

    implicitHeight: contenido.implicitHeight + 16

    Accessible.role: Accessible.ListItem
    Accessible.name: nombre + ", " + detalle

    ColumnLayout {
        id: contenido
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 4

        // The page or the server chose the name: shown as it is, never as markup.
        Text {
            objectName: "nombreDescarga"
            Layout.fillWidth: true
            text: fila.nombre
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            color: fila.estilo.colorTitulo
            font.family: App.tema.fontFamily
            font.pixelSize: 14 * App.escalaTexto
            font.weight: Font.Medium
        }

        ProgressBar {
            Layout.fillWidth: true
            visible: fila.enCurso
            indeterminate: fila.progreso < 0
            value: Math.max(0, fila.progreso)
        }

        Text {
            objectName: "detalleDescarga"
            Layout.fillWidth: true
            text: fila.detalle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: fila.estado === Descargas.Fallida ? fila.estilo.colorError : fila.estilo.colorTexto
            font.family: App.tema.fontFamily
            font.pixelSize: 12 * App.escalaTexto
        }

        RowLayout {
            spacing: 4
            Layout.leftMargin: -8
            Button {
                objectName: "abrirDescarga"
                visible: fila.terminada
                flat: true
                text: fila.estilo.texto("descargas_abrir")
                font.capitalization: Font.MixedCase
                font.family: App.tema.fontFamily
                Material.foreground: fila.estilo.azul
                onClicked: Descargas.abrir(fila.index)
            }
            Button {
                objectName: "mostrarDescarga"
                visible: fila.terminada
                flat: true
                text: fila.estilo.texto("descargas_mostrar")
                font.capitalization: Font.MixedCase
                font.family: App.tema.fontFamily
                Material.foreground: fila.estilo.azul
                onClicked: Descargas.mostrarEnCarpeta(fila.index)
            }
            Button {
                objectName: "cancelarDescarga"
                visible: fila.enCurso
                flat: true
                text: fila.estilo.texto("descargas_cancelar")
                font.capitalization: Font.MixedCase
                font.family: App.tema.fontFamily
                Material.foreground: fila.estilo.azul
                onClicked: Descargas.cancelar(fila.index)
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 1
        color: App.tema.divider
        visible: fila.ListView.view !== null && fila.index < fila.ListView.view.count - 1
    }
}
