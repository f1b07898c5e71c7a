// SPDX-License-Identifier: MIT
// The pop-up window: a veil over the whole screen and, inside it, a panel with a title bar and
// a browser of its own. Its address is fixed at creation and is its identity.
import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects
import Vecinara
import Vecinara.Web

Item {
    id: ventana

    // The address shown; never changes for the life of the window.
    required property string direccion
    // The close button was pressed.
    signal cerrar()
    // The page inside opened a window: the pop-up moves to that address.
    signal ventanaPedida(string url)

    // Gives the keyboard back to the page inside.
    function enfocar() { vistaVentana.enfocar() }

    readonly property bool oscuro: App.tema.oscuro
    readonly property color colorBarra: oscuro ? "#1E293B" : "#F5F5F5"
    readonly property color colorTexto: oscuro ? "#FFFFFF" : Qt.rgba(0, 0, 0, 0.87)
    readonly property color colorPagina: oscuro ? "#0F172A" : "#FFFFFF"

    // The veil: the main view shows through it but takes no pointer input while it is up.
    Rectangle {
        objectName: "velo"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.45)

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            preventStealing: true
            onWheel: wheel => wheel.accepted = true
        }
    }

    Item {
        id: panel
        objectName: "panelVentana"
        anchors.fill: parent
        anchors.margins: 24

        // The page draws square corners of its own; the mask rounds the whole panel.
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: panel.width
                height: panel.height
                radius: 12
                visible: false
            }
        }

        Rectangle {
            id: barra
            objectName: "barraTitulo"
            anchors { top: parent.top; left: parent.left; right: parent.right }
            height: 44
            color: ventana.colorBarra

            Icono {
                id: globo
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                tamano: 16
                color: ventana.colorTexto
                opacity: 0.6
                trazo: "M 2 12 A 10 10 0 1 0 22 12 A 10 10 0 1 0 2 12 Z"
                     + " M 12 2 C 7 6 7 18 12 22 C 17 18 17 6 12 2 Z M 2.5 12 L 21.5 12"
            }

            Text {
                id: titulo
                objectName: "tituloVentana"
                anchors.left: globo.right
                anchors.leftMargin: 10
                anchors.right: cerrarBoton.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                // The host of the page shown now: a page that moves elsewhere takes its
                // title along.
                text: vistaVentana.logica.pagina.toString() !== ""
                      ? TituloVentana.dePagina(vistaVentana.logica.pagina)
                      : TituloVentana.de(ventana.direccion)
                color: ventana.colorTexto
                // A long host loses its start, never the registrable domain at its end: a
                // name made to look like the platform's shows whose it really is.
                elide: Text.ElideLeft
                maximumLineCount: 1
                textFormat: Text.PlainText
                font.family: App.tema.fontFamily
                font.pixelSize: 13 * App.escalaTexto
                font.weight: Font.Medium
            }

            ToolButton {
                id: cerrarBoton
                objectName: "botonCerrar"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                padding: 0
                // Reached with Tab from the page (the main page behind the veil takes no
                // keys); Space presses it as any button, Enter too.
                focusPolicy: Qt.TabFocus
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                contentItem: Item {
                    Icono {
                        anchors.centerIn: parent
                        tamano: 19
                        color: ventana.colorTexto
                        trazo: "M 6 6 L 18 18 M 18 6 L 6 18"
                    }
                }
                ToolTip.text: "Cerrar"
                ToolTip.visible: hovered
                ToolTip.delay: 500
                Accessible.name: "Cerrar"
                Accessible.onPressAction: clicked()
                // The page is asked first: it may have a question of its own (unsaved changes).
                onClicked: vistaVentana.pedirCierre()
            }
        }

        Rectangle {
            objectName: "areaPagina"
            anchors { top: barra.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
            color: ventana.colorPagina

            CefWebview {
                id: vistaVentana
                objectName: "navegadorVentana"
                anchors.fill: parent
                urlInicial: ventana.direccion
                intercepta: false
                // The pop-up's page never signs the editor in: its windows open as they are.
                onVentana: url => ventana.ventanaPedida(url)
                onCierreConfirmado: ventana.cerrar()
            }
        }
    }

    // A line icon drawn on a 24-unit grid and scaled to its size.
    component Icono: Shape {
        property real tamano: 24
        property color color
        property string trazo
        width: tamano
        height: tamano
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            scale: Qt.size(tamano / 24, tamano / 24)
            strokeColor: color
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: trazo }
        }
    }
}
