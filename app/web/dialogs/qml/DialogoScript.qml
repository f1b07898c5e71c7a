// SPDX-License-Identifier: MIT
// A page's alert, confirm, prompt or "leave this page?" over its own view only: the rest of the
// program keeps working. The keyboard is the dialog's while it shows: Enter accepts, Escape
// cancels, Tab goes round its controls.
import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vecinara
import Vecinara.Web

FocusScope {
    id: dialogo

    property DialogosScript logica: null

    readonly property bool oscuro: App.tema.oscuro
    readonly property color azul: "#2563EB"
    readonly property color fondo: oscuro ? "#1E293B" : "#FFFFFF"
    readonly property color colorTitulo: oscuro ? "#FFFFFF" : "#1E293B"
    readonly property color colorTexto: oscuro ? "#CBD5E1" : "#334155"
    readonly property var textos: App.traducciones.translations
    readonly property real escala: App.escalaTexto
    readonly property int tipo: logica ? logica.tipo : DialogosScript.Aviso
    readonly property bool salida: tipo === DialogosScript.Salida

    function texto(clave) { return textos[clave] !== undefined ? textos[clave] : "" }
    function conSitio(clave) {
        return texto(clave).split("{sitio}").join(logica ? logica.sitio : "")
    }

    function aceptar() {
        if (logica && logica.abierto)
            logica.responder(true, campo.text, bloqueo.checked)
    }
    function cancelar() {
        if (logica && logica.abierto)
            logica.responder(false, "", bloqueo.checked)
    }
    // A new dialog of the page takes the place of the one answered: it starts afresh.
    function preparar() {
        campo.text = logica ? logica.textoInicial : ""
        campo.selectAll()
        bloqueo.checked = false
        cuerpo.contentY = 0
        if (dialogo.activeFocus)
            inicial().forceActiveFocus(Qt.OtherFocusReason)
    }
    // Where the keyboard starts: the prompt's field, else the button that accepts.
    function inicial() { return campo.visible ? campo : botonAceptar }
    // The controls Tab goes through, as they are seen. Each control takes Tab itself: left to
    // the window, it would go on to the page under the dialog.
    function controles() {
        const r = []
        for (const c of [campo, bloqueo, botonCancelar, botonAceptar]) {
            if (c.visible)
                r.push(c)
        }
        return r
    }
    function siguiente(paso) {
        const lista = controles()
        let i = lista.findIndex(c => c.activeFocus)
        i = i < 0 ? 0 : (i + paso + lista.length) % lista.length
        lista[i].forceActiveFocus(paso > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }

    onLogicaChanged: preparar()
    Connections {
        target: dialogo.logica
        function onCambiado() {
            if (dialogo.logica.abierto)
                dialogo.preparar()
        }
    }
    onActiveFocusChanged: {
        if (activeFocus && !controles().some(c => c.activeFocus))
            inicial().forceActiveFocus(Qt.OtherFocusReason)
    }

    // No key goes through to the page or the program under the dialog.
    Keys.onPressed: event => {
        switch (event.key) {
        case Qt.Key_Return:
        case Qt.Key_Enter:
            dialogo.aceptar()
            break
        case Qt.Key_Escape:
            dialogo.cancelar()
            break
        case Qt.Key_Tab:
            dialogo.siguiente(1)
            break
        case Qt.Key_Backtab:
            dialogo.siguiente(-1)
            break
        case Qt.Key_Down:
        case Qt.Key_Up:
        case Qt.Key_PageDown:
        case Qt.Key_PageUp: {
            const paso = event.key === Qt.Key_Down || event.key === Qt.Key_Up ? 40
                : Math.max(40, cuerpo.height - 40)
            const fin = Math.max(0, cuerpo.contentHeight - cuerpo.height)
            const abajo = event.key === Qt.Key_Down || event.key === Qt.Key_PageDown
            const y = cuerpo.contentY + (abajo ? paso : -paso)
            cuerpo.contentY = Math.max(0, Math.min(fin, y))
            break
        }
        }
        event.accepted = true
    }
    Keys.onReleased: event => event.accepted = true

    Material.theme: oscuro ? Material.Dark : Material.Light
    Material.accent: azul
    Material.primary: azul

    // Only this view is covered: the pointer does not reach the page while the dialog shows.
    Rectangle {
        objectName: "veloDialogo"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.32)
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            preventStealing: true
            onWheel: wheel => wheel.accepted = true
        }
    }

    Rectangle {
        id: panel
        objectName: "panelDialogo"
        width: Math.min(440, dialogo.width - 32)
        height: Math.min(contenido.implicitHeight + 48, dialogo.height - 32)
        anchors.centerIn: parent
        radius: 20
        color: dialogo.fondo
        Accessible.role: Accessible.Dialog
        Accessible.name: titulo.text

        ColumnLayout {
            id: contenido
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16

            Text {
                id: titulo
                objectName: "tituloDialogo"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: dialogo.salida ? dialogo.conSitio("dialogo_salir_titulo")
                      : dialogo.logica && dialogo.logica.sitio !== ""
                        ? dialogo.conSitio("dialogo_titulo")
                        : dialogo.texto("dialogo_titulo_sin_sitio")
                color: dialogo.colorTitulo
                font.family: App.tema.fontFamily
                font.pixelSize: 16 * dialogo.escala
                font.weight: Font.DemiBold
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                maximumLineCount: 3
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            // The page's words, never markup; they scroll when they do not fit.
            Flickable {
                id: cuerpo
                objectName: "cuerpoDialogo"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: mensaje.implicitHeight
                visible: mensaje.text !== ""
                contentHeight: mensaje.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {
                    policy: cuerpo.contentHeight > cuerpo.height ? ScrollBar.AlwaysOn
                                                                 : ScrollBar.AlwaysOff
                }

                Text {
                    id: mensaje
                    objectName: "mensajeDialogo"
                    width: cuerpo.width - 12
                    textFormat: Text.PlainText
                    text: dialogo.salida ? dialogo.texto("dialogo_salir_mensaje")
                                         : dialogo.logica ? dialogo.logica.mensaje : ""
                    color: dialogo.colorTexto
                    font.family: App.tema.fontFamily
                    font.pixelSize: 14 * dialogo.escala
                    lineHeight: 1.3
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            TextField {
                id: campo
                objectName: "campoDialogo"
                Keys.onTabPressed: dialogo.siguiente(1)
                Keys.onBacktabPressed: dialogo.siguiente(-1)
                Layout.fillWidth: true
                visible: dialogo.tipo === DialogosScript.Pregunta
                selectByMouse: true
                font.family: App.tema.fontFamily
                font.pixelSize: 14 * dialogo.escala
                Accessible.name: mensaje.text
            }

            CheckBox {
                id: bloqueo
                objectName: "casillaBloqueo"
                Keys.onTabPressed: dialogo.siguiente(1)
                Keys.onBacktabPressed: dialogo.siguiente(-1)
                Layout.fillWidth: true
                visible: dialogo.logica !== null && dialogo.logica.ofrecerBloqueo
                text: dialogo.texto("dialogo_bloquear")
                font.family: App.tema.fontFamily
                font.pixelSize: 13 * dialogo.escala
                focusPolicy: Qt.StrongFocus
                Accessible.name: text
            }

            // Filled from the right, so that labels that do not fit wrap below.
            Flow {
                Layout.fillWidth: true
                layoutDirection: Qt.RightToLeft
                spacing: 8

                BotonActualizacion {
                    id: botonAceptar
                    objectName: "botonAceptarDialogo"
                    Keys.onTabPressed: dialogo.siguiente(1)
                    Keys.onBacktabPressed: dialogo.siguiente(-1)
                    highlighted: true
                    acento: dialogo.azul
                    text: dialogo.salida ? dialogo.texto("dialogo_salir")
                                         : dialogo.texto("dialogo_aceptar")
                    Material.accent: dialogo.azul
                    onClicked: dialogo.aceptar()
                }
                BotonActualizacion {
                    id: botonCancelar
                    objectName: "botonCancelarDialogo"
                    Keys.onTabPressed: dialogo.siguiente(1)
                    Keys.onBacktabPressed: dialogo.siguiente(-1)
                    visible: dialogo.tipo !== DialogosScript.Aviso
                    flat: true
                    acento: dialogo.azul
                    text: dialogo.texto("dialogo_cancelar")
                    Material.foreground: dialogo.azul
                    onClicked: dialogo.cancelar()
                }
            }
        }
    }
}
