// SPDX-License-Identifier: MIT
// The downloads panel: this run's downloads in a small card at the bottom right corner, over the
// pages. Every new download shows it, and it goes by itself a few seconds after the last one
// ends unless the pointer or the keyboard is in it; Control+J brings it back. A site that wants
// to download several files asks here.
import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vecinara
import Vecinara.Web

FocusScope {
    id: panel
    objectName: "panelDescargas"

    // The panel was closed from the keyboard: the page takes it back.
    signal soltarTeclado()

    readonly property bool oscuro: App.tema.oscuro
    readonly property color azul: "#2563EB"
    readonly property color colorTitulo: oscuro ? "#FFFFFF" : "#1E293B"
    readonly property color colorTexto: oscuro ? "#CBD5E1" : "#475569"
    readonly property color colorError: oscuro ? "#F87171" : "#DC2626"
    readonly property var textos: App.traducciones.translations
    function texto(clave) { return textos[clave] !== undefined ? textos[clave] : "" }

    visible: Descargas.abierto
    width: Math.min(380, parent ? parent.width - 32 : 380)
    height: Math.min(tarjeta.implicitHeight, parent ? parent.height - 32 : tarjeta.implicitHeight)

    Material.theme: oscuro ? Material.Dark : Material.Light
    Material.accent: azul

    function cerrar() {
        const teniaTeclado = panel.activeFocus
        Descargas.abierto = false
        if (teniaTeclado)
            panel.soltarTeclado()
    }

    Shortcut {
        sequence: "Ctrl+J"
        context: Qt.WindowShortcut
        onActivated: {
            Descargas.abierto = true
            panel.forceActiveFocus()
        }
    }
    Keys.onEscapePressed: panel.cerrar()

    // While the user reads or uses it, it stays.
    Binding {
        target: Descargas
        property: "retenido"
        value: panel.visible && (encima.hovered || panel.activeFocus)
    }

    Rectangle {
        id: tarjeta
        objectName: "tarjetaDescargas"
        anchors.fill: parent
        implicitHeight: columna.implicitHeight + 16
        radius: App.tema.dialogRadius
        color: App.tema.cardBackground
        border.color: App.tema.divider
        border.width: 1

        HoverHandler {
            id: encima
        }

        // The page underneath takes no pointer input through the card.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: wheel => wheel.accepted = true
        }

        ColumnLayout {
            id: columna
            anchors.fill: parent
            anchors.margins: 8
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Text {
                    Layout.fillWidth: true
                    text: panel.texto("descargas_titulo")
                    color: panel.colorTitulo
                    font.family: App.tema.fontFamily
                    font.pixelSize: 15 * App.escalaTexto
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                ToolButton {
                    objectName: "cerrarDescargas"
                    text: "\u2715"
                    font.pixelSize: 14
                    activeFocusOnTab: true
                    Accessible.name: panel.texto("descargas_cerrar")
                    ToolTip.visible: hovered
                    ToolTip.text: panel.texto("descargas_cerrar")
                    onClicked: panel.cerrar()
                }
            }

            // Never takes the keyboard by itself: a page cannot have a key it expects answer it.
            ColumnLayout {
                objectName: "preguntaDescargas"
                visible: Descargas.sitioPregunta !== ""
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                Layout.topMargin: 4
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: panel.texto("descargas_varias_pregunta")
                    wrapMode: Text.Wrap
                    color: panel.colorTitulo
                    font.family: App.tema.fontFamily
                    font.pixelSize: 14 * App.escalaTexto
                }
                // The site's own name: shown as it is, never as markup.
                Text {
                    objectName: "sitioPregunta"
                    Layout.fillWidth: true
                    text: Descargas.sitioPregunta
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    color: panel.colorTexto
                    font.family: App.tema.fontFamily
                    font.pixelSize: 12 * App.escalaTexto
                }
                RowLayout {
                    Layout.alignment: Qt.AlignRight
                    spacing: 4
                    Button {
                        objectName: "bloquearDescargas"
                        flat: true
                        text: panel.texto("descargas_bloquear")
                        font.capitalization: Font.MixedCase
                        font.family: App.tema.fontFamily
                        Material.foreground: panel.azul
                        onClicked: Descargas.responder(false)
                    }
                    Button {
                        objectName: "permitirDescargas"
                        flat: true
                        text: panel.texto("descargas_permitir")
                        font.capitalization: Font.MixedCase
                        font.family: App.tema.fontFamily
                        Material.foreground: panel.azul
                        onClicked: Descargas.responder(true)
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.leftMargin: -8
                    Layout.rightMargin: -8
                    implicitHeight: 1
                    color: App.tema.divider
                    visible: lista.count > 0
                }
            }

            ListView {
                id: lista
                objectName: "listaDescargas"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(contentHeight, 320)
                clip: true
                model: Descargas
                boundsBehavior: Flickable.StopAtBounds
                // No highlight is drawn: the list's invisible one would still chase the current
                // row as it lays out, redrawing the window every frame for a second.
                highlightFollowsCurrentItem: false
                delegate: FilaDescarga {
                    width: lista.width
                    estilo: panel
                }
            }
        }
    }
}
