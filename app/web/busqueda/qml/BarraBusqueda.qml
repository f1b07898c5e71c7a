// SPDX-License-Identifier: MIT
// Find in the page: a small bar over the view. Typing finds as you type; Enter and Shift+Enter
// go to the next and previous match; Escape closes it and gives the keyboard back to the page.
import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtWebEngine
import Vecinara
import Vecinara.Web

Pane {
    id: barra
    objectName: "barraBusqueda"

    required property Item web

    readonly property alias busqueda: busqueda
    readonly property var textos: App.traducciones.translations
    function texto(clave) { return textos[clave] !== undefined ? textos[clave] : "" }

    function abrir() {
        visible = true
        campo.forceActiveFocus()
        campo.selectAll()
        if (busqueda.texto !== "")
            buscar(false)
    }

    function cerrar() {
        visible = false
        busqueda.texto = ""
        web.findText("")
        web.forceActiveFocus()
    }

    function buscar(atras) {
        if (busqueda.texto === "")
            web.findText("")
        else
            web.findText(busqueda.texto, atras ? WebEngineView.FindBackward : 0)
    }

    visible: false
    padding: 6
    leftPadding: 12
    font.family: App.tema.fontFamily
    Material.theme: App.tema.oscuro ? Material.Dark : Material.Light
    Material.accent: "#2563EB"
    Material.background: App.tema.oscuro ? "#1E293B" : "#FFFFFF"
    Material.foreground: App.tema.oscuro ? "#FFFFFF" : "#1E293B"
    Material.elevation: 6

    BusquedaPagina {
        id: busqueda
        traducciones: App.traducciones
    }

    Connections {
        target: barra.web
        function onFindTextFinished(result) {
            busqueda.respuesta(busqueda.texto, result.numberOfMatches, result.activeMatch)
        }
    }

    RowLayout {
        spacing: 4

        TextField {
            id: campo
            objectName: "campoBusqueda"
            Layout.preferredWidth: 220
            placeholderText: barra.texto("buscar_en_pagina")
            selectByMouse: true
            onTextEdited: {
                busqueda.texto = text
                barra.buscar(false)
            }
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    barra.buscar(event.modifiers & Qt.ShiftModifier)
                    event.accepted = true
                } else if (event.key === Qt.Key_Escape) {
                    barra.cerrar()
                    event.accepted = true
                }
            }
            Accessible.name: barra.texto("buscar_en_pagina")
        }
        Label {
            objectName: "resultadoBusqueda"
            text: busqueda.resultado
            Layout.minimumWidth: 72
            horizontalAlignment: Text.AlignHCenter
            opacity: 0.75
        }
        ToolButton {
            objectName: "busquedaAnterior"
            text: "\u2191"
            enabled: busqueda.total > 0
            focusPolicy: Qt.NoFocus
            onClicked: barra.buscar(true)
            Accessible.name: barra.texto("buscar_anterior")
            ToolTip.visible: hovered
            ToolTip.text: barra.texto("buscar_anterior")
        }
        ToolButton {
            objectName: "busquedaSiguiente"
            text: "\u2193"
            enabled: busqueda.total > 0
            focusPolicy: Qt.NoFocus
            onClicked: barra.buscar(false)
            Accessible.name: barra.texto("buscar_siguiente")
            ToolTip.visible: hovered
            ToolTip.text: barra.texto("buscar_siguiente")
        }
        ToolButton {
            objectName: "busquedaCerrar"
            text: "\u2715"
            focusPolicy: Qt.NoFocus
            onClicked: barra.cerrar()
            Accessible.name: barra.texto("buscar_cerrar")
            ToolTip.visible: hovered
            ToolTip.text: barra.texto("buscar_cerrar")
        }
    }
}
