// SPDX-License-Identifier: MIT
// The program's only screen: a stack of layers that exist only under their conditions.
import QtQuick
import Vecinara

Item {
    id: pantalla

    readonly property alias estado: estado

    PantallaEstado {
        id: estado
        objectName: "estadoPantalla"
    }

    // The empty page background, the only thing shown while the welcome check is undecided.
    Rectangle {
        anchors.fill: parent
        color: App.tema.pageBackground
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    // Layer 1: the main browser view. Keeps its place whatever happens to the layers above.
    Loader {
        id: capaNavegador
        objectName: "capaNavegador"
        anchors.fill: parent
        active: estado.bienvenidaPendiente === PantallaEstado.Vista
        sourceComponent: NavegadorPrincipal {
            // Fixed at creation: a later change of language does not move the browser.
            urlInicial: estado.direccionInicial(App.traducciones.idioma)
            onVentanaPedida: url => estado.abrirVentana(url)
            recargas: estado.recargas
        }
    }

    // Layer 2: the pop-up window, keyed by its address.
    Loader {
        id: capaVentana
        objectName: "capaVentana"
        anchors.fill: parent
        active: estado.ventana !== ""
        sourceComponent: CapaVentana {
            direccion: estado.ventana
            onCerrar: estado.cerrarVentana()
        }
    }

    // Layer 3: the welcome overlay.
    Loader {
        id: capaBienvenida
        objectName: "capaBienvenida"
        anchors.fill: parent
        active: estado.bienvenidaPendiente === PantallaEstado.Pendiente
        sourceComponent: CapaBienvenida {
            onCerrar: estado.cerrarBienvenida()
        }
    }

    Connections {
        target: estado
        function onComprobarActualizaciones() { capaActualizacion.comprobar() }
    }

    CapaActualizacion {
        id: capaActualizacion
        anchors.fill: parent
    }
}
