// SPDX-License-Identifier: MIT
// The update offer: notes, progress of the attempt, its failure, and the choices.
import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Shapes
import Vecinara

Popup {
    id: dialogo

    // Null once the dialog has closed and its state is gone.
    required property UpdateDialogController controlador

    readonly property bool oscuro: App.tema.oscuro
    readonly property color azul: "#2563EB"
    readonly property color rojo: "#EF4444"
    readonly property color fondo: oscuro ? "#1E293B" : "#FFFFFF"
    readonly property color colorTitulo: oscuro ? "#FFFFFF" : "#1E293B"
    readonly property color colorSecundario: oscuro ? "#BDBDBD" : "#64748B"
    readonly property var textos: App.traducciones.translations
    readonly property string notas: controlador ? controlador.notasPara(App.traducciones.idioma) : ""
    readonly property real escala: App.escalaTexto

    function texto(clave) { return textos[clave] !== undefined ? textos[clave] : "" }

    objectName: "dialogoActualizacion"
    modal: true
    dim: true
    // The keyboard is the dialog's while it shows: Tab cycles its buttons, and no key reaches
    // the page under it.
    focus: true
    // Something under the dialog asked for the keyboard (a browser view takes it when it is
    // created): the dialog takes it back, whenever its window has the keyboard at all.
    onActiveFocusChanged: {
        if (!activeFocus && opened && contentItem.Window.active)
            Qt.callLater(() => {
                if (dialogo.opened && !dialogo.activeFocus)
                    dialogo.forceActiveFocus(Qt.OtherFocusReason)
            })
    }
    // A window that gets the keyboard only after that (Wayland activates it when the compositor
    // says so, not when it is shown) hands it to the dialog, not to whatever asked meanwhile.
    readonly property bool ventanaActiva: contentItem.Window.active
    onVentanaActivaChanged: {
        if (ventanaActiva && opened && !activeFocus)
            dialogo.forceActiveFocus(Qt.OtherFocusReason)
    }
    // Clicking outside dismisses only an optional release, and never while an attempt runs.
    closePolicy: controlador.puedeCerrarse ? (Popup.CloseOnPressOutside | Popup.CloseOnEscape)
                                           : Popup.NoAutoClose
    width: Math.min(440, parent.width - 48)
    height: Math.min(implicitHeight, parent.height - 80)
    x: Math.round((parent.width - width) / 2)
    y: Math.round((parent.height - height) / 2)
    padding: 24
    font.family: App.tema.fontFamily

    Material.theme: oscuro ? Material.Dark : Material.Light
    Material.accent: azul
    Material.primary: azul

    background: Rectangle {
        objectName: "fondoDialogo"
        radius: 20
        color: dialogo.fondo
    }

    Connections {
        target: dialogo.controlador
        function onCerrar() { dialogo.close() }
    }

    contentItem: ColumnLayout {
        spacing: 16

        // Keys the buttons leave scroll the body, so long notes can be read without a pointer.
        Keys.onPressed: event => {
            const paso = 40
            const pagina = Math.max(paso, cuerpo.height - paso)
            const fin = Math.max(0, cuerpo.contentHeight - cuerpo.height)
            let y = cuerpo.contentY
            switch (event.key) {
            case Qt.Key_Down: y += paso; break
            case Qt.Key_Up: y -= paso; break
            case Qt.Key_PageDown: y += pagina; break
            case Qt.Key_PageUp: y -= pagina; break
            case Qt.Key_End: y = fin; break
            case Qt.Key_Home: y = 0; break
            default: return
            }
            cuerpo.contentY = Math.max(0, Math.min(fin, y))
            event.accepted = true
        }

        // Header: badge and title, always in view.
        RowLayout {
            spacing: 12
            Layout.fillWidth: true

            Rectangle {
                objectName: "insignia"
                implicitWidth: 44
                implicitHeight: 44
                radius: 22
                color: Qt.rgba(dialogo.azul.r, dialogo.azul.g, dialogo.azul.b, 0.12)

                // A download arrow over a tray, 24 points.
                Shape {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    ShapePath {
                        strokeWidth: 2.2
                        strokeColor: dialogo.azul
                        fillColor: "transparent"
                        capStyle: ShapePath.RoundCap
                        joinStyle: ShapePath.RoundJoin
                        startX: 12; startY: 3
                        PathLine { x: 12; y: 15 }
                        PathMove { x: 7; y: 10.5 }
                        PathLine { x: 12; y: 15.5 }
                        PathLine { x: 17; y: 10.5 }
                        PathMove { x: 4; y: 16 }
                        PathLine { x: 4; y: 20 }
                        PathLine { x: 20; y: 20 }
                        PathLine { x: 20; y: 16 }
                    }
                }
            }

            Text {
                objectName: "tituloActualizacion"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: dialogo.texto("actualizacion_disponible")
                color: dialogo.colorTitulo
                font.pixelSize: 16 * dialogo.escala
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }

        // Body: scrolls when the window is too low for it.
        Flickable {
            id: cuerpo
            objectName: "cuerpoActualizacion"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contenido.implicitHeight
            contentHeight: contenido.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: cuerpo.contentHeight > cuerpo.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }

            ColumnLayout {
                id: contenido
                width: cuerpo.width
                spacing: 12

                // The manifest's words are shown as they are written, never as markup.
                Text {
                    objectName: "lineaVersion"
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: dialogo.texto("actualizacion_nueva_version").split("{version}").join(dialogo.controlador.version)
                    color: dialogo.colorSecundario
                    font.pixelSize: 14 * dialogo.escala
                    lineHeight: 1.4
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                ColumnLayout {
                    objectName: "novedades"
                    visible: dialogo.notas !== ""
                    Layout.fillWidth: true
                    spacing: 6

                    Text {
                        objectName: "tituloNovedades"
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: dialogo.texto("actualizacion_novedades")
                        color: dialogo.colorTitulo
                        font.pixelSize: 13 * dialogo.escala
                        font.weight: Font.DemiBold
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        objectName: "textoNovedades"
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: dialogo.notas
                        color: dialogo.colorSecundario
                        font.pixelSize: 14 * dialogo.escala
                        lineHeight: 1.4
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }

                Text {
                    objectName: "avisoObligatoria"
                    textFormat: Text.PlainText
                    visible: dialogo.controlador.obligatoria
                    Layout.fillWidth: true
                    text: dialogo.texto("actualizacion_obligatoria")
                    color: dialogo.azul
                    font.pixelSize: 13 * dialogo.escala
                    font.weight: Font.Medium
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                // A build that installs nothing by itself says why, and its button opens the
                // release's page instead.
                Text {
                    objectName: "avisoSinClave"
                    textFormat: Text.PlainText
                    visible: !dialogo.controlador.puedeInstalar
                    Layout.fillWidth: true
                    text: dialogo.texto("actualizacion_sin_clave")
                    color: dialogo.colorSecundario
                    font.pixelSize: 13 * dialogo.escala
                    lineHeight: 1.4
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                ColumnLayout {
                    objectName: "progresoActualizacion"
                    visible: dialogo.controlador.descargando
                    Layout.fillWidth: true
                    spacing: 6

                    ProgressBar {
                        objectName: "barraProgreso"
                        Layout.fillWidth: true
                        indeterminate: !dialogo.controlador.hayProgreso
                                       || dialogo.controlador.instalando
                        value: dialogo.controlador.progreso
                        Accessible.name: estado.text
                    }
                    Text {
                        id: estado
                        objectName: "estadoDescarga"
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: dialogo.controlador.instalando
                              ? dialogo.texto("actualizacion_instalando")
                              : dialogo.controlador.hayProgreso
                              ? dialogo.texto("actualizacion_descargando") + " "
                                + Math.round(dialogo.controlador.progreso * 100) + "%"
                              : dialogo.texto("actualizacion_descargando")
                        color: dialogo.colorSecundario
                        font.pixelSize: 12 * dialogo.escala
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }

                Rectangle {
                    objectName: "cajaError"
                    visible: dialogo.controlador.error !== ""
                    Layout.fillWidth: true
                    implicitHeight: textoError.implicitHeight + 24
                    radius: 8
                    color: Qt.rgba(dialogo.rojo.r, dialogo.rojo.g, dialogo.rojo.b, 0.10)

                    Text {
                        id: textoError
                        objectName: "textoError"
                        textFormat: Text.PlainText
                        anchors.fill: parent
                        anchors.margins: 12
                        text: dialogo.controlador.error
                        color: dialogo.rojo
                        font.pixelSize: 13 * dialogo.escala
                        wrapMode: Text.Wrap
                        verticalAlignment: Text.AlignVCenter
                        Accessible.role: Accessible.AlertMessage
                        Accessible.name: text
                    }
                }
            }
        }

        // Buttons, right-aligned, always in view. Filled from the right so that, when a
        // language's labels do not fit on one line, the leftmost ones wrap below instead of
        // leaving the dialog.
        Flow {
            objectName: "botonesActualizacion"
            Layout.fillWidth: true
            layoutDirection: Qt.RightToLeft
            spacing: 0

            // Tab goes through them as they are seen, left to right, and round again.
            BotonActualizacion {
                id: botonInstalar
                objectName: "botonInstalar"
                highlighted: true
                enabled: !dialogo.controlador.descargando
                acento: dialogo.azul
                text: !dialogo.controlador.puedeInstalar
                      ? dialogo.texto("actualizacion_abrir_pagina")
                      : dialogo.controlador.error === ""
                      ? dialogo.texto("actualizacion_instalar")
                      : dialogo.texto("actualizacion_reintentar")
                // No explicit foreground: with one set, the light theme's label turns dark on blue.
                Material.accent: dialogo.azul
                KeyNavigation.tab: botonOmitir
                KeyNavigation.backtab: botonAhoraNo
                onClicked: {
                    if (dialogo.controlador.puedeInstalar)
                        dialogo.controlador.descargarEInstalar()
                    else
                        dialogo.controlador.abrirPagina()
                }
            }
            Item { width: 8; height: 1 }
            // Only while an optional release downloads: stops it and takes its file away.
            BotonActualizacion {
                id: botonCancelar
                objectName: "botonCancelar"
                visible: dialogo.controlador.puedeCancelar
                flat: true
                acento: dialogo.azul
                text: dialogo.texto("actualizacion_cancelar")
                Material.foreground: dialogo.azul
                KeyNavigation.tab: botonCancelar
                KeyNavigation.backtab: botonCancelar
                onClicked: dialogo.controlador.cancelar()
            }
            BotonActualizacion {
                id: botonAhoraNo
                objectName: "botonAhoraNo"
                visible: !dialogo.controlador.obligatoria && !dialogo.controlador.descargando
                flat: true
                acento: dialogo.azul
                text: dialogo.texto("actualizacion_ahora_no")
                Material.foreground: dialogo.azul
                KeyNavigation.tab: botonInstalar
                KeyNavigation.backtab: botonOmitir
                onClicked: dialogo.controlador.posponer()
            }
            BotonActualizacion {
                id: botonOmitir
                objectName: "botonOmitir"
                visible: !dialogo.controlador.obligatoria && !dialogo.controlador.descargando
                flat: true
                acento: dialogo.azul
                text: dialogo.texto("actualizacion_omitir")
                Material.foreground: dialogo.azul
                KeyNavigation.tab: botonAhoraNo
                KeyNavigation.backtab: botonInstalar
                onClicked: dialogo.controlador.omitir()
            }
        }
    }
}
