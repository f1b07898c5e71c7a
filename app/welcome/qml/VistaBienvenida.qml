// SPDX-License-Identifier: MIT
// The first-run welcome overlay (the view of WelcomeOverlay): greeting, benefits, language
// choice and the start button, over an opaque background of its own, with a staggered entrance
// and a beating badge. While it is shown it holds the keyboard: Tab goes round its controls, and
// no key reaches anything behind it.
import QtQuick
import Vecinara

FocusScope {
    id: capa

    // The welcome has been stored as seen.
    signal cerrar()

    readonly property var textos: App.traducciones.translations

    // The theme's colours as the overlay draws them: a change of theme fades every surface
    // together, over the frame's 200 ms.
    property color fondo: estadoCapa.fondo
    property color textoPrincipal: estadoCapa.textoPrincipal
    property color textoSecundario: estadoCapa.textoSecundario
    property color bordeTenue: estadoCapa.bordeTenue
    Behavior on fondo { ColorAnimation { duration: 200 } }
    Behavior on textoPrincipal { ColorAnimation { duration: 200 } }
    Behavior on textoSecundario { ColorAnimation { duration: 200 } }
    Behavior on bordeTenue { ColorAnimation { duration: 200 } }

    function texto(clave) {
        const t = textos[clave]
        return t === undefined ? "" : t
    }

    // The controls in the order Tab visits them; after the last comes the first again.
    function controles() {
        const lista = []
        for (let i = 0; i < botonesIdioma.count; ++i)
            lista.push(botonesIdioma.itemAt(i))
        lista.push(botonEmpezar)
        return lista
    }

    function mover(paso) {
        const lista = controles()
        const actual = lista.findIndex(c => c.activeFocus)
        const siguiente = actual < 0 ? (paso > 0 ? 0 : lista.length - 1)
                                     : (actual + paso + lista.length) % lista.length
        lista[siguiente].forceActiveFocus(paso > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        mostrar(lista[siguiente])
    }

    // Scrolls a low window so that the control, with its focus ring, is in sight.
    function mostrar(control) {
        const r = control.mapToItem(desplazable.contentItem, 0, 0, control.width, control.height)
        const holgura = 24
        let y = desplazable.contentY
        if (r.y - holgura < y)
            y = r.y - holgura
        else if (r.y + r.height + holgura > y + desplazable.height)
            y = r.y + r.height + holgura - desplazable.height
        y = Math.max(0, Math.min(y, desplazable.contentHeight - desplazable.height))
        if (y !== desplazable.contentY) {
            desplazamiento.to = y
            desplazamiento.restart()
        }
    }

    // The keyboard stays here: the overlay takes it when it appears, and keys that its controls
    // leave, window shortcuts included, end here instead of reaching the screen behind.
    Component.onCompleted: forceActiveFocus()
    Keys.onShortcutOverride: (evento) => { evento.accepted = true }
    Keys.onPressed: (evento) => {
        if (evento.key === Qt.Key_Tab && !(evento.modifiers & Qt.ShiftModifier))
            mover(1)
        else if (evento.key === Qt.Key_Backtab || evento.key === Qt.Key_Tab)
            mover(-1)
        evento.accepted = true
    }

    EstadoBienvenida {
        id: estadoCapa
        objectName: "estadoBienvenida"
        traducciones: App.traducciones
        oscuro: App.tema.oscuro
        onCerrar: capa.cerrar()
    }

    // The controllers belong to the overlay: a change of language does not restart them.
    EntradaBienvenida {
        id: entrada
        objectName: "entradaBienvenida"
    }

    NumberAnimation {
        objectName: "animacionEntrada"
        target: entrada
        property: "x"
        from: 0
        to: 1
        duration: entrada.duracionEntrada
        easing.type: Easing.Linear
        running: true
    }

    SequentialAnimation {
        objectName: "animacionLatido"
        loops: Animation.Infinite
        running: true
        NumberAnimation {
            target: entrada; property: "h"; from: 0; to: 1
            duration: entrada.duracionLatido; easing.type: Easing.Linear
        }
        NumberAnimation {
            target: entrada; property: "h"; from: 1; to: 0
            duration: entrada.duracionLatido; easing.type: Easing.Linear
        }
    }

    NumberAnimation {
        id: desplazamiento
        target: desplazable
        property: "contentY"
        duration: 150
        easing.type: Easing.OutCubic
    }

    Rectangle {
        objectName: "fondoBienvenida"
        anchors.fill: parent
        color: capa.fondo
    }

    Flickable {
        id: desplazable
        objectName: "desplazable"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, columna.implicitHeight + 2 * margen)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        readonly property real margen: 32

        Column {
            id: columna
            width: Math.min(460, desplazable.width - 2 * 24)
            x: (desplazable.width - width) / 2
            y: Math.max(desplazable.margen, (desplazable.contentHeight - implicitHeight) / 2)

            // The language selector: a globe, then one pill per offered language.
            Row {
                objectName: "selectorIdioma"
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 6

                Accessible.role: Accessible.Grouping
                Accessible.name: capa.texto("idioma")

                IconoTenido {
                    objectName: "globo"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    fuente: "icono_globo.svg"
                    color: capa.textoSecundario
                }

                // A little more room after the globe than between the pills.
                Item { width: 2; height: 1 }

                Repeater {
                    id: botonesIdioma
                    model: estadoCapa.idiomas
                    delegate: BotonIdioma {
                        anchors.verticalCenter: parent.verticalCenter
                        codigo: modelData
                        text: estadoCapa.nombreIdioma(modelData)
                        seleccionado: App.traducciones.idioma === modelData
                        acento: estadoCapa.acento
                        fondoSeleccion: estadoCapa.fondoSeleccion
                        fondoSinSeleccion: estadoCapa.fondoSinSeleccion
                        bordeTenue: capa.bordeTenue
                        textoSecundario: capa.textoSecundario
                        onClicked: estadoCapa.elegirIdioma(modelData)
                        onTabulado: (paso) => capa.mover(paso)
                    }
                }
            }

            Item { width: 1; height: 40 }

            InsigniaBienvenida {
                objectName: "insignia"
                anchors.horizontalCenter: parent.horizontalCenter
                escala: entrada.escalaInsignia
            }

            Item { width: 1; height: 28 }

            Aparece {
                objectName: "piezaTitulo"
                t: entrada.titulo
                Text {
                    objectName: "titulo"
                    width: parent.width
                    text: capa.texto("bienvenida_titulo")
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.family: App.tema.fontFamily
                    font.pixelSize: 24 * App.escalaTexto
                    font.weight: Font.DemiBold
                    color: capa.textoPrincipal
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
            }

            Item { width: 1; height: 10 }

            Aparece {
                objectName: "piezaSubtitulo"
                t: entrada.subtitulo
                Text {
                    objectName: "subtitulo"
                    width: parent.width
                    text: capa.texto("bienvenida_subtitulo")
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.family: App.tema.fontFamily
                    font.pixelSize: 14 * App.escalaTexto
                    color: capa.textoSecundario
                }
            }

            Item { width: 1; height: 32 }

            Repeater {
                model: estadoCapa.puntos
                delegate: Aparece {
                    id: piezaPunto
                    required property var modelData
                    required property int index
                    objectName: "piezaPunto" + (index + 1)
                    t: [entrada.punto1, entrada.punto2, entrada.punto3][index]
                    Column {
                        width: parent.width
                        topPadding: piezaPunto.index > 0 ? 16 : 0
                        PuntoBeneficio {
                            objectName: "punto" + (piezaPunto.index + 1)
                            acento: estadoCapa.acento
                            fondoIcono: estadoCapa.fondoIcono
                            colorTexto: capa.textoPrincipal
                            icono: piezaPunto.modelData.icono
                            texto: capa.texto(piezaPunto.modelData.clave)
                        }
                    }
                }
            }

            Item { width: 1; height: 32 }

            Aparece {
                objectName: "piezaBoton"
                t: entrada.boton
                BotonEmpezar {
                    id: botonEmpezar
                    width: parent.width
                    acento: estadoCapa.acento
                    text: capa.texto("bienvenida_empezar")
                    onClicked: estadoCapa.empezar()
                    onTabulado: (paso) => capa.mover(paso)
                }
            }
        }
    }

    BarraDesplazamiento {
        objectName: "barraDesplazamiento"
        vista: desplazable
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        color: capa.textoSecundario
    }
}
