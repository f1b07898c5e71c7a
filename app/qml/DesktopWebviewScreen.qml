// SPDX-License-Identifier: MIT
// The program's only screen: a stack of layers that exist only under their conditions.
import QtQuick
import Vecinara

Item {
    id: pantalla

    readonly property alias estado: estado
    // The update dialog shows over every layer and keeps the keyboard to itself.
    readonly property bool actualizacionAbierta: capaActualizacion.item !== null
                                                 && capaActualizacion.item.dialogoAbierto === true
    onActualizacionAbiertaChanged: {
        if (actualizacionAbierta)
            salirDePantallaCompleta()
    }
    // The page filling the window gives it back before the program shows its own.
    function salirDePantallaCompleta() {
        if (capaNavegador.item && capaNavegador.item.salirDePantallaCompleta)
            capaNavegador.item.salirDePantallaCompleta()
    }

    PantallaEstado {
        id: estado
        objectName: "estadoPantalla"
        vista: pantalla.Window.window
    }

    // The empty page background, the only thing shown while the welcome check is undecided.
    Rectangle {
        anchors.fill: parent
        color: App.tema.pageBackground
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    // The layers load their files when they first appear (the browser, the pop-up and the
    // welcome bring their own modules), and keep their order in the stack.

    // Layer 1: the main browser view. Keeps its place whatever happens to the layers above.
    Loader {
        id: capaNavegador
        objectName: "capaNavegador"
        anchors.fill: parent
        readonly property bool debeExistir: estado.bienvenidaPendiente === PantallaEstado.Vista
        // Under the pop-up's veil or the update dialog the page takes no keys, and Tab does not
        // reach it.
        enabled: !capaVentana.active && !pantalla.actualizacionAbierta
        onDebeExistirChanged: {
            if (debeExistir && !item) {
                // Fixed at creation: a later change of language does not move the browser.
                setSource(estado.fuenteCapa("NavegadorPrincipal"),
                          { urlInicial: estado.direccionInicial(App.traducciones.idioma),
                            recargas: estado.recargas })
            }
        }
        Binding {
            target: capaNavegador.item
            property: "recargas"
            value: estado.recargas
            when: capaNavegador.item !== null
        }
        Binding {
            target: capaNavegador.item
            property: "sitioDialogos"
            value: capaDialogosPrincipal
            when: capaNavegador.item !== null
        }
        Connections {
            target: capaNavegador.item
            ignoreUnknownSignals: true
            function onVentanaPedida(url, sesionEditor) { estado.abrirVentana(url, sesionEditor) }
            function onTecladoLibre() { pantalla.enfocarPagina() }
        }
    }
    // A platform link from another program: in the main view, at once or once it exists.
    Connections {
        target: Programa
        function onEnlaceRecibido(direccion) { estado.abrirEnlace(direccion) }
    }
    Connections {
        target: estado
        function onEnlaceEnVista(direccion) {
            if (capaNavegador.item)
                capaNavegador.item.abrir(direccion)
        }
    }

    // Layer 2: the pop-up window, keyed by its address.
    Loader {
        id: capaVentana
        objectName: "capaVentana"
        anchors.fill: parent
        active: estado.ventana !== ""
        enabled: !pantalla.actualizacionAbierta
        source: active ? estado.fuenteCapa("CapaVentana") : ""
        // The keyboard goes back to the page the pop-up covered.
        onActiveChanged: {
            if (active)
                pantalla.salirDePantallaCompleta()
            else
                pantalla.enfocarPagina()
        }
        Binding {
            target: capaVentana.item
            property: "direccion"
            value: estado.ventana
            when: capaVentana.item !== null
        }
        Connections {
            target: capaVentana.item
            ignoreUnknownSignals: true
            function onCerrar() { estado.cerrarVentana() }
            // A window of the pop-up's page: never the editor's sign-in.
            function onVentanaPedida(url) { estado.abrirVentana(url, false) }
        }
    }

    // The downloads panel, over the pages and the pop-up; loads with the first download.
    Loader {
        id: capaDescargas
        objectName: "capaDescargas"
        // Made in slices between the browser's own work, which the first download keeps busy.
        asynchronous: true
        anchors.fill: parent
        active: capaNavegador.item !== null && capaNavegador.item.hayDescargas === true
        enabled: !pantalla.actualizacionAbierta
        source: active ? estado.fuenteCapa("CapaDescargas") : ""
        Connections {
            target: capaDescargas.item
            ignoreUnknownSignals: true
            function onSoltarTeclado() { pantalla.enfocarPagina() }
        }
    }

    // What the main page asks of the user (alert, confirm...), over the pop-up and the
    // downloads: a question of the platform is never left hidden under the pop-up's veil.
    Item {
        id: capaDialogosPrincipal
        objectName: "capaDialogosPrincipal"
        anchors.fill: parent
        enabled: !pantalla.actualizacionAbierta
    }

    // Layer 3: the welcome overlay.
    Loader {
        id: capaBienvenida
        objectName: "capaBienvenida"
        anchors.fill: parent
        active: estado.bienvenidaPendiente === PantallaEstado.Pendiente
        source: active ? estado.fuenteCapa("CapaBienvenida") : ""
        Connections {
            target: capaBienvenida.item
            ignoreUnknownSignals: true
            function onCerrar() { estado.cerrarBienvenida() }
        }
    }

    // Gives the keyboard to the page on top: the pop-up's while one is open, else the main one.
    function enfocarPagina() {
        if (capaVentana.item && capaVentana.item.enfocar)
            capaVentana.item.enfocar()
        else if (capaNavegador.item && capaNavegador.item.enfocar)
            capaNavegador.item.enfocar()
    }

    Connections {
        target: estado
        function onComprobarActualizaciones() { capaActualizacion.comprobar() }
    }
    // "Check for updates" in the program's menu.
    Connections {
        target: AccionesPrograma
        function onBuscarActualizacionesPedido() { capaActualizacion.buscar() }
    }

    // Where the update check shows its dialog; loaded with the check, once per start.
    Loader {
        id: capaActualizacion
        objectName: "capaActualizacion"
        anchors.fill: parent
        function comprobar() {
            source = estado.fuenteCapa("CapaActualizacion")
            item.comprobar()
        }
        function buscar() {
            source = estado.fuenteCapa("CapaActualizacion")
            item.buscar()
        }
        Connections {
            target: capaActualizacion.item
            ignoreUnknownSignals: true
            function onDialogoCerrado() { pantalla.enfocarPagina() }
        }
    }
}
