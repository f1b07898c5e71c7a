// SPDX-License-Identifier: MIT
// The first-run welcome overlay (the view of WelcomeOverlay): greeting, benefits, language choice and the start button, over an
// opaque background of its own, with a staggered entrance and a beating badge.
import QtQuick
import QtQuick.Controls
import Vecinara

Rectangle {
    id: capa

    // The welcome has been stored as seen.
    signal cerrar()

    readonly property var textos: App.traducciones.translations

    color: estadoCapa.fondo

    function texto(clave) {
        const t = textos[clave]
        return t === undefined ? "" : t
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

    Flickable {
        id: desplazable
        objectName: "desplazable"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, columna.implicitHeight + 2 * margen)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        readonly property real margen: 32

        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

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

                IconoTenido {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    fuente: "icono_globo.svg"
                    color: estadoCapa.textoSecundario
                }

                // A little more room after the globe than between the pills.
                Item { width: 2; height: 1 }

                Repeater {
                    model: estadoCapa.idiomas
                    delegate: BotonIdioma {
                        anchors.verticalCenter: parent.verticalCenter
                        codigo: modelData
                        text: estadoCapa.nombreIdioma(modelData)
                        seleccionado: App.traducciones.idioma === modelData
                        acento: estadoCapa.acento
                        fondoSeleccion: estadoCapa.fondoSeleccion
                        fondoSinSeleccion: estadoCapa.fondoSinSeleccion
                        bordeTenue: estadoCapa.bordeTenue
                        textoSecundario: estadoCapa.textoSecundario
                        onClicked: estadoCapa.elegirIdioma(modelData)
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
                    color: estadoCapa.textoPrincipal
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
                    color: estadoCapa.textoSecundario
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
                            colorTexto: estadoCapa.textoPrincipal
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
                    width: parent.width
                    acento: estadoCapa.acento
                    text: capa.texto("bienvenida_empezar")
                    onClicked: estadoCapa.empezar()
                }
            }
        }
    }
}
