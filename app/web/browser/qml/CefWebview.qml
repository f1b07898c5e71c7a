// SPDX-License-Identifier: MIT
// One embedded browser view: a progress indicator until the browser is ready, then the
// browser's output. The main view intercepts pop-ups; the pop-up's own browser does not.
import QtQuick
import QtWebEngine
import Vecinara
import Vecinara.Web

Item {
    id: vista

    // The address the browser opens when it is created; read only once.
    property string urlInicial
    // Main view: registers the pop-up channel, runs the interception script, ends the component.
    property bool intercepta: false
    // Every change reloads the page.
    property int recargas: 0
    // Where the page's script dialogs show, when not over this view (the main view's go over
    // the pop-up).
    property Item sitioDialogos: null

    // An accepted pop-up address, cleaned; `sesionEditor` when the page that asked may sign the
    // documents editor in for it.
    signal ventana(string url, bool sesionEditor)
    // Closing this view was asked for and the page agreed (or could not be asked).
    signal cierreConfirmado()
    // A dialog shown in sitioDialogos closed: the page on top may have the keyboard back.
    signal tecladoLibre()
    // Asks the page whether it may be closed; cierreConfirmado follows when it may.
    function pedirCierre() {
        const capa = dialogos.capa()
        if (capa)
            capa.pedirCierre()
        else
            cierreConfirmado()
    }

    // Gives the window back if the page fills it.
    function salirDePantallaCompleta() {
        if (dialogos.item)
            dialogos.item.salirDePantallaCompleta()
    }

    // Loads an address in this view, in place of its page.
    function abrir(direccion) { logica.navegador.cargar(direccion) }

    readonly property alias logica: logica
    // Whether the browser has finished its first load; until then the page background covers
    // it, since Chromium clears a new view to white before the page first paints.
    property bool primeraCargaTerminada: false
    // Whether the window has drawn a frame since the first load ended: the first page is on
    // screen, and what only a page in use needs may start.
    property bool primeraPaginaMostrada: false
    Connections {
        target: vista.Window.window
        enabled: vista.primeraCargaTerminada && !vista.primeraPaginaMostrada
        function onFrameSwapped() { vista.primeraPaginaMostrada = true }
    }

    CefWebviewLogica {
        id: logica
        intercepta: vista.intercepta
        puente: PuenteImpresion
        ventanaVista: vista.Window.window
        onVentana: (url, sesionEditor) => vista.ventana(url, sesionEditor)
        // Asked right when needed: Qt does not say when the page's process changes.
        onProcesoPedido: procesoPagina = capaWeb.item ? capaWeb.item.renderProcessPid : 0
        // A dialog the page is waiting on holds its script: no sign of life can come meanwhile.
        paginaRetenida: dialogos.item !== null && dialogos.item.abierto
    }

    onRecargasChanged: logica.recargar()
    Component.onCompleted: {
        ayudantes.logicaVista = logica
        logica.iniciar(vista.urlInicial)
    }
    Component.onDestruction: logica.desechar()

    // Gives the keyboard to the page, or to the notice while one covers it.
    function enfocar() {
        if (dialogos.item && dialogos.item.enfocar())
            return
        if (avisoSinRespuesta.mostrado)
            avisoSinRespuesta.item.forceActiveFocus()
        else if (avisoDetenida.mostrado)
            avisoDetenida.item.forceActiveFocus()
        else if (avisoConexion.mostrado)
            avisoConexion.item.forceActiveFocus()
        else if (capaWeb.item)
            capaWeb.item.forceActiveFocus()
    }

    Loader {
        id: capaWeb
        anchors.fill: parent
        focus: true
        active: logica.navegador.direccion !== "" && !logica.navegador.cerrado
        sourceComponent: WebEngineView {
            id: web
            objectName: "webEngineView"
            focus: true
            profile: ComponenteNavegador.perfil
            webChannel: logica.navegador.canalWeb
            // Every view of the shared profile must allow them, or Qt turns the PDF viewer off.
            settings.pluginsEnabled: true
            settings.pdfViewerEnabled: true
            // The clipboard override, for the pages the policy gives it to.
            settings.javascriptCanAccessClipboard: logica.portapapeles

            Component.onCompleted: {
                // The page scripts are in every document from its first moment: a frame or a
                // navigation the page makes while it loads is caught too. Each load end runs
                // them again for what a document may have undone; they guard themselves.
                const scripts = logica.scriptsDeDocumento()
                for (let i = 0; i < scripts.length; ++i) {
                    const script = WebEngine.script()
                    script.name = "vecinara-pagina-" + i
                    script.sourceCode = scripts[i]
                    script.injectionPoint = WebEngineScript.DocumentCreation
                    script.worldId = WebEngineScript.MainWorld
                    script.runsOnSubFrames = false
                    userScripts.insert(script)
                }
                // A window the page asked the browser for (a form sent to a new window) loads
                // that very request, its POST body included; else the view's address.
                const solicitud = logica.tomarSolicitud()
                if (solicitud)
                    solicitud.openIn(web)
                else
                    url = logica.navegador.direccion
                logica.navegador.notificarListo()
                forceActiveFocus()
            }
            // The page messages are judged by the page that shows now.
            onUrlChanged: logica.paginaCambiada(url)
            onLoadingChanged: info => {
                if (info.status === WebEngineView.LoadStartedStatus)
                    logica.navegador.notificarCargaIniciada()
                if (info.status === WebEngineView.LoadFailedStatus)
                    logica.aviso.cargaFallida(info.url, info.errorDomain, info.errorCode)
                else if (info.status === WebEngineView.LoadSucceededStatus && !info.isErrorPage)
                    logica.aviso.cargaLograda()
                if (info.status === WebEngineView.LoadSucceededStatus
                        || info.status === WebEngineView.LoadFailedStatus) {
                    vista.primeraCargaTerminada = true
                    logica.navegador.notificarCargaTerminada(info.url)
                }
            }
            // Windows no script caught (a middle click, a modified click, an opening in the
            // pop-up's page) go where a caught link goes; one with no address is the page's to
            // write, hidden.
            onNewWindowRequested: request => {
                if (logica.ocultas.sinDireccion(request.requestedUrl))
                    ocultas.capa().abrir(request)
                else
                    logica.ventanaNueva(request.requestedUrl, request)
            }
            onNavigationRequested: request => {
                if (logica.navegacionPedida(request.url, request.isMainFrame))
                    request.reject()
            }
            // The process drawing the page ended: the page comes back by itself, or the notice.
            onRenderProcessTerminated: (estado, codigo) => logica.procesoTerminado(estado, codigo, web.url)
            // What the page asks of the user, and its leave to close.
            onJavaScriptDialogRequested: request => dialogos.capa().script(request)
            onFileDialogRequested: request => dialogos.capa().archivos(request)
            onFeaturePermissionRequested: (origen, permiso) => dialogos.capa().permiso(origen, permiso)
            onWindowCloseRequested: dialogos.capa().cierreDelNavegador()
            onFullScreenRequested: request => dialogos.capa().pantallaCompleta(request)
            // Only reached when the print script could not take over the page, or left it to
            // the engine (a page without a web address).
            onPrintRequested: logica.impresionDelNavegador(web.url, web)
            onContextMenuRequested: request => ayudantes.menuPedido(request)

            // Control+P is taken before Chromium sees it, wherever the focus is inside the view
            // (the PDF viewer keeps its keys from the page's handler); the page never receives
            // this key, so one press prints once.
            Shortcut {
                sequences: [StandardKey.Print]
                context: Qt.WindowShortcut
                enabled: web.activeFocus
                onActivated: logica.atajoImpresion()
            }
            // The reload keys too, whatever the page does: a page stuck in its script would never
            // hand them back, and one that keeps them would leave the user no way to reload.
            Shortcut {
                sequences: ["F5", "Ctrl+R"]
                context: Qt.WindowShortcut
                enabled: web.activeFocus
                onActivated: logica.atajoRecarga(false)
            }
            Shortcut {
                sequences: ["Shift+F5", "Ctrl+F5", "Ctrl+Shift+R"]
                context: Qt.WindowShortcut
                enabled: web.activeFocus
                onActivated: logica.atajoRecarga(true)
            }

            Connections {
                target: logica.navegador
                function onScriptPedido(id, script) {
                    // Chromium runs a view's scripts in the order they are handed over, so a
                    // script is accepted once handed over. No result callback: Qt 6.4 crashes
                    // when one arrives for a view that is being destroyed (a pop-up closed
                    // right after a load).
                    web.runJavaScript(script)
                    logica.navegador.scriptAceptado(id)
                }
                function onRecargaPedida() { web.reload() }
                function onCargaPedida(direccion) { web.url = direccion }
            }
            Connections {
                target: logica
                function onRecargaPorTeclaPedida(sinCache) {
                    if (sinCache)
                        web.reloadAndBypassCache()
                    else
                        web.reload()
                }
            }
            Connections {
                target: logica.aviso
                function onCargar(url) { web.url = url }
            }
            Connections {
                target: logica.detenida
                function onCargar(url) { web.url = url }
            }
        }
    }

    // Context menu, find in the page and zoom, over the page.
    AyudantesVista {
        id: ayudantes
        anchors.fill: parent
        web: capaWeb.item
        principal: vista.intercepta
        paginaMostrada: vista.primeraPaginaMostrada
    }

    Rectangle {
        objectName: "fondoInicial"
        anchors.fill: parent
        color: App.tema.pageBackground
        visible: !vista.primeraCargaTerminada
    }

    // The notice's file (and the controls style it brings) loads with the first failed load, by
    // its address, so a start that goes well does not even compile it on its way to the page; it
    // stays once made.
    Connections {
        target: logica.aviso
        function onCambiado() {
            if (logica.aviso.visible && avisoConexion.status === Loader.Null)
                avisoConexion.setSource("VistaAvisoConexion.qml", { estado: logica.aviso })
        }
    }

    Loader {
        id: avisoConexion
        anchors.fill: parent
        readonly property bool mostrado: item !== null && item.visible
        onLoaded: {
            avisoConexion.seguirTeclado()
            item.visibleChanged.connect(avisoConexion.seguirTeclado)
        }
        // The keyboard follows the notice in and back out, when the page had it.
        function seguirTeclado() {
            // The notice's item goes before this Loader while a view is being destroyed.
            if (!item)
                return
            if (item.visible && capaWeb.item && capaWeb.item.activeFocus)
                item.forceActiveFocus()
            else if (!item.visible && item.activeFocus && capaWeb.item)
                capaWeb.item.forceActiveFocus()
        }
        Keys.onPressed: event => event.accepted = logica.teclaSinManejar(event.key, event.modifiers)
    }

    // The notice over a page whose process keeps ending: its file loads the first time it shows.
    Connections {
        target: logica.detenida
        function onCambiado() {
            if (logica.detenida.visible && avisoDetenida.status === Loader.Null)
                avisoDetenida.setSource("VistaAvisoPaginaDetenida.qml", { estado: logica.detenida })
        }
    }

    Loader {
        id: avisoDetenida
        anchors.fill: parent
        readonly property bool mostrado: item !== null && item.visible
        // The keyboard follows the notice in and back out, when the page had it.
        onMostradoChanged: {
            if (mostrado && capaWeb.item && capaWeb.item.activeFocus)
                item.forceActiveFocus()
            else if (!mostrado && item && item.activeFocus && capaWeb.item)
                capaWeb.item.forceActiveFocus()
        }
        Keys.onPressed: event => event.accepted = logica.teclaSinManejar(event.key, event.modifiers)
    }

    // The notice over a page that no longer answers: its file loads the first time it shows.
    Connections {
        target: logica.sinRespuesta
        function onCambiado() {
            if (logica.sinRespuesta.visible && avisoSinRespuesta.status === Loader.Null)
                avisoSinRespuesta.setSource("VistaAvisoSinRespuesta.qml",
                                            { estado: logica.sinRespuesta })
        }
    }

    Loader {
        id: avisoSinRespuesta
        anchors.fill: parent
        readonly property bool mostrado: item !== null && item.visible
        // The keyboard follows the notice in and back out, when the page had it.
        onMostradoChanged: {
            if (mostrado && capaWeb.item && capaWeb.item.activeFocus)
                item.forceActiveFocus()
            else if (!mostrado && item && item.activeFocus && capaWeb.item)
                capaWeb.item.forceActiveFocus()
        }
        Keys.onPressed: event => event.accepted = logica.teclaSinManejar(event.key, event.modifiers)
    }

    // A first page that keeps the user waiting gets the progress ring back, after a moment, so a
    // quick load never draws it.
    property bool cargaLenta: false
    Timer {
        interval: 1000
        running: logica.navegador.listo && !vista.primeraCargaTerminada
        onTriggered: vista.cargaLenta = true
    }

    IndicadorProgreso {
        objectName: "indicadorProgreso"
        anchors.centerIn: parent
        running: visible
        visible: !logica.navegador.listo || (vista.cargaLenta && !vista.primeraCargaTerminada)
    }

    // Windows the page opens with no address, hidden, and its documents rendered for print:
    // the layer's file loads with the first.
    Loader {
        id: ocultas
        function capa() {
            if (status === Loader.Null)
                setSource("CapaVentanasOcultas.qml", { logica: logica })
            return item
        }
        Connections {
            target: logica.ocultas
            function onActivaChanged() { ocultas.capa() }
        }
    }

    // What the page asks of the user: its layer's file loads, by its address, with the first
    // request, so a start that needs none does not even compile it; it stays once made.
    Loader {
        id: dialogos
        anchors.fill: parent
        function capa() {
            if (status === Loader.Null)
                setSource("CapaDialogos.qml",
                          { web: capaWeb.item, vista: vista, destino: vista.sitioDialogos })
            return item
        }
        Binding {
            target: dialogos.item
            property: "web"
            value: capaWeb.item
            when: dialogos.item !== null
        }
        Binding {
            target: dialogos.item
            property: "destino"
            value: vista.sitioDialogos
            when: dialogos.item !== null
        }
        Connections {
            target: dialogos.item
            ignoreUnknownSignals: true
            function onCierreConfirmado() { vista.cierreConfirmado() }
            function onTecladoLibre() { vista.tecladoLibre() }
        }
    }
}
