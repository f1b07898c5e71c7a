// SPDX-License-Identifier: MIT
// What a browser view offers around its page: the context menu, find in the page and the zoom,
// each loaded with its first use, and the browser's language. Lies over the page; takes no
// clicks of its own.
import QtQuick
import Vecinara
import Vecinara.Web

Item {
    id: ayudantes

    // The view's WebEngineView, once it exists.
    property Item web: null
    property QtObject logicaVista: null
    // The main view: a change of language brings the login page in the new language.
    property bool principal: false
    // The view's first page is on screen: the spelling of its fields may start.
    property bool paginaMostrada: false

    readonly property alias zoom: zoom
    // Whether this view has the keyboard, the page or its find bar.
    readonly property bool conTeclado: web !== null
                                       && (web.activeFocus || (barra.item !== null
                                                               && barra.item.activeFocus))

    // The browser asks for a context menu: ours, in the program's theme and language.
    function menuPedido(request) {
        request.accepted = true
        if (!web)
            return
        if (menu.status === Loader.Null)
            menu.setSource("MenuContextual.qml", { web: web, logicaVista: logicaVista })
        if (menu.item)
            menu.item.abrir(request, web.canGoBack, web.canGoForward)
    }

    function abrirBusqueda() {
        if (barra.status === Loader.Null)
            barra.setSource("BarraBusqueda.qml", { web: web })
        if (barra.item)
            barra.item.abrir()
    }

    function abrirAcercaDe() {
        const componente = Qt.createComponent("DialogoAcercaDe.qml")
        const dialogo = componente.createObject(ayudantes)
        if (!dialogo) {
            console.warn(componente.errorString())
            return
        }
        dialogo.closed.connect(() => {
            dialogo.destroy()
            if (ayudantes.web)
                ayudantes.web.forceActiveFocus()
        })
        dialogo.open()
    }

    ZoomVista {
        id: zoom
        onNivelChanged: ayudantes.aplicarZoom()
        onCambiadoPorUsuario: {
            if (indicador.status === Loader.Null)
                indicador.setSource("IndicadorZoom.qml")
            if (indicador.item)
                indicador.item.mostrar(zoom.nivel)
        }
    }

    function aplicarZoom() {
        if (web && web.zoomFactor !== zoom.factor)
            web.zoomFactor = zoom.factor
    }

    IdiomaVista {
        id: idiomaVista
        idioma: App.traducciones.idioma
        perfil: ComponenteNavegador.perfil
        ortografia: ayudantes.paginaMostrada
        onIdiomaChanged: {
            if (!ayudantes.principal || !ayudantes.web)
                return
            const destino = idiomaVista.direccionTrasCambio(ayudantes.web.url, idioma)
            if (destino.toString() !== "")
                ayudantes.web.url = destino
        }
    }

    // Each page brings its host's level; Chromium may reset the view's zoom on a new document.
    Connections {
        target: ayudantes.web
        function onUrlChanged() {
            zoom.mostrar(ayudantes.web.url)
            ayudantes.aplicarZoom()
        }
        function onLoadingChanged() { ayudantes.aplicarZoom() }
    }
    onWebChanged: {
        if (web) {
            zoom.mostrar(web.url)
            aplicarZoom()
        }
    }

    // Control with the wheel zooms; any other turn of the wheel goes on to the page.
    WheelHandler {
        target: null
        enabled: ayudantes.web !== null
        acceptedModifiers: Qt.ControlModifier
        onWheel: event => zoom.rueda(event.angleDelta.y)
    }

    // Taken before the page sees them, for the view that has the keyboard. A key may match more
    // than one of a shortcut's sequences: Control+Shift+= on a US keyboard reads as "Ctrl++" and
    // as "Ctrl+Shift+=", which Qt calls ambiguous and does not activate; all of them mean the
    // same here. The numeric keypad's keys come with the keypad's modifier ("Num").
    Shortcut {
        sequences: [StandardKey.ZoomIn, "Ctrl+=", "Ctrl+Shift+=", "Ctrl+Num++"]
        context: Qt.WindowShortcut
        enabled: ayudantes.conTeclado
        onActivated: zoom.acercar()
        onActivatedAmbiguously: zoom.acercar()
    }
    Shortcut {
        sequences: [StandardKey.ZoomOut, "Ctrl+_", "Ctrl+Num+-"]
        context: Qt.WindowShortcut
        enabled: ayudantes.conTeclado
        onActivated: zoom.alejar()
        onActivatedAmbiguously: zoom.alejar()
    }
    Shortcut {
        sequences: ["Ctrl+0", "Ctrl+Num+0"]
        context: Qt.WindowShortcut
        enabled: ayudantes.conTeclado
        onActivated: zoom.restablecer()
        onActivatedAmbiguously: zoom.restablecer()
    }
    Shortcut {
        sequences: [StandardKey.Find]
        context: Qt.WindowShortcut
        enabled: ayudantes.conTeclado
        onActivated: ayudantes.abrirBusqueda()
    }

    Loader {
        id: menu
        anchors.fill: parent
        Connections {
            target: menu.item
            ignoreUnknownSignals: true
            function onAcercaDePedido() { ayudantes.abrirAcercaDe() }
        }
    }

    Loader {
        id: barra
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 12
    }

    Loader {
        id: indicador
        anchors.centerIn: parent
    }
}
