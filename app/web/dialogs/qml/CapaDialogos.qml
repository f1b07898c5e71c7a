// SPDX-License-Identifier: MIT
// What a page asks of the user, over the view that asked: its script dialogs and the file
// dialog, each loaded when first needed; its permission requests, answered at once; and closing
// the view, which asks the page first.
import QtQuick
import QtWebEngine
import Vecinara.Web

Item {
    id: capa

    // The page's WebEngineView, while there is one.
    property Item web: null
    // The browser view this layer lies over: the keyboard anywhere inside it is this view's.
    property Item vista: parent
    // Where the script dialog shows, when not over the view itself: the main view's shows over
    // the pop-up, whose veil would hide it, and takes the keyboard.
    property Item destino: null
    // Whether a script dialog covers the view.
    readonly property bool abierto: scripts.abierto
    // The view may close: the page agreed, or could not be asked.
    signal cierreConfirmado()
    // A dialog shown in `destino` closed with the keyboard: the page on top may have it back.
    signal tecladoLibre()

    function script(peticion) {
        salirDePantallaCompleta()
        scripts.pedir(peticion)
    }
    function archivos(peticion) {
        salirDePantallaCompleta()
        archivosLogica.pedir(peticion)
        if (!archivosLogica.abierto)
            return
        if (dialogoArchivos.status === Loader.Null)
            dialogoArchivos.setSource("DialogoArchivos.qml", { logica: archivosLogica })
        else if (dialogoArchivos.status === Loader.Error)
            archivosLogica.fallido("the file dialog could not be loaded")
    }
    function permiso(origen, caracteristica) {
        web.grantFeaturePermission(origen, caracteristica, PermisosPagina.conceder(
            origen, caracteristica === WebEngineView.Notifications, web.url))
    }
    function cierreDelNavegador() { scripts.cierreDelNavegador() }
    function pedirCierre() {
        if (web)
            scripts.pedirCierre()
        else
            cierreConfirmado()
    }
    // A page's element (a video) fills the program's window, or gives it back. Only the pages
    // the policy names may take the window, by the origin that asks and the view's top page.
    function pantallaCompleta(peticion) {
        const principal = vista !== null && vista.intercepta === true
        if (peticion.toggleOn
                && !PermisosPagina.pantallaCompleta(peticion.origin, web ? web.url : "", principal)) {
            peticion.reject()
            return
        }
        peticion.accept()
        if (peticion.toggleOn)
            capa.origenPantallaCompleta = peticion.origin
        capa.enPantallaCompleta = peticion.toggleOn
    }
    // A dialog the page raises is never drawn under the page's full screen, nor framed by it:
    // the view goes back to its place first.
    function salirDePantallaCompleta() {
        if (!enPantallaCompleta)
            return
        enPantallaCompleta = false
        if (web)
            web.triggerWebAction(WebEngineView.ExitFullScreen)
    }
    // Gives the keyboard to the dialog shown; answers whether there was one.
    function enfocar() {
        if (!dialogoScript.item)
            return false
        dialogoScript.item.forceActiveFocus()
        return true
    }

    DialogosScript {
        id: scripts
        onCierreAlNavegador: {
            if (capa.web)
                capa.web.triggerWebAction(WebEngineView.RequestClose)
            else
                cierreDelNavegador()
        }
        onCierreConfirmado: capa.cierreConfirmado()
        onCambiado: {
            if (abierto && !dialogoScript.active) {
                // The dialog takes the keyboard only from this view: a page behind the other
                // window does not take it from the user's typing there. Over everything, it is
                // what the user has to answer first.
                const foco = capa.Window.activeFocusItem
                capa.tomarFoco = capa.destino !== null || foco === null || capa.contiene(foco)
                dialogoScript.active = true
            } else if (!abierto && dialogoScript.active) {
                const teniaFoco = dialogoScript.item !== null && dialogoScript.item.activeFocus
                dialogoScript.active = false
                if (teniaFoco && capa.destino)
                    capa.tecladoLibre()
                else if (teniaFoco && capa.web)
                    capa.web.forceActiveFocus()
            }
        }
    }

    ArchivosPagina {
        id: archivosLogica
        // The keyboard goes back to the page whose input opened the dialog.
        onCambiado: {
            if (!abierto && capa.web)
                capa.web.forceActiveFocus()
        }
        onAvisoAPagina: script => {
            if (capa.web)
                capa.web.runJavaScript(script)
        }
    }

    Connections {
        target: capa.web
        // The page goes, to a new document or with its process: so do the dialogs it asked for.
        function onLoadingChanged(info) {
            if (info.status === WebEngineView.LoadStartedStatus)
                capa.paginaIda()
        }
        function onRenderProcessTerminated() { capa.paginaIda() }
        // The page takes the keyboard back on its own a moment after it is given it (right
        // after a dialog closes, when the page's next one opens): the open dialog keeps it.
        function onActiveFocusChanged() {
            if (capa.web.activeFocus && dialogoScript.item)
                Qt.callLater(capa.devolverFoco)
        }
    }
    function paginaIda() {
        scripts.paginaIda()
        archivosLogica.paginaIda()
    }
    function devolverFoco() {
        if (dialogoScript.item && capa.web && capa.web.activeFocus)
            dialogoScript.item.forceActiveFocus()
    }

    property bool tomarFoco: false

    // While full screen, the page's view lies over the whole window, above everything in it;
    // it goes back to its place after.
    property bool enPantallaCompleta: false
    // Whose page took the window, as the notice over it tells.
    property url origenPantallaCompleta
    property Item sitioPrevio: null
    onEnPantallaCompletaChanged: {
        avisoPantalla.seguir()
        if (!web)
            return
        // The bindings hold this view, not the property: it may be gone while they last.
        const w = web
        if (enPantallaCompleta) {
            sitioPrevio = w.parent
            w.parent = capa.Window.contentItem
            w.z = 1000
            w.x = 0
            w.y = 0
            w.width = Qt.binding(() => w.parent ? w.parent.width : 0)
            w.height = Qt.binding(() => w.parent ? w.parent.height : 0)
            w.forceActiveFocus()
        } else if (sitioPrevio) {
            w.parent = sitioPrevio
            w.z = 0
            w.width = Qt.binding(() => w.parent ? w.parent.width : 0)
            w.height = Qt.binding(() => w.parent ? w.parent.height : 0)
            sitioPrevio = null
            w.forceActiveFocus()
        }
    }
    // The page lost its view (closed, or the browser ended) while full screen.
    onWebChanged: enPantallaCompleta = false
    Shortcut {
        sequence: "Esc"
        enabled: capa.enPantallaCompleta && capa.web !== null
        onActivated: capa.web.triggerWebAction(WebEngineView.ExitFullScreen)
    }
    function contiene(item) {
        for (let i = item; i; i = i.parent) {
            if (i === capa.vista)
                return true
        }
        return false
    }

    Loader {
        id: dialogoScript
        parent: capa.destino ? capa.destino : capa
        anchors.fill: parent
        active: false
        source: "DialogoScript.qml"
        onLoaded: {
            item.logica = scripts
            if (capa.tomarFoco)
                item.forceActiveFocus()
        }
        // A dialog that cannot be made answers "cancel", so the page goes on.
        onStatusChanged: {
            if (status === Loader.Error)
                Qt.callLater(scripts.cancelarTodo)
        }
    }

    // Who has the full screen and how to leave it, over the page for a few seconds; its file
    // loads the first time a page fills the window. It takes no input, and lies over the whole
    // window only while the page does.
    Loader {
        id: avisoPantalla
        parent: capa.enPantallaCompleta ? capa.Window.contentItem : capa
        anchors.fill: parent
        z: 1001
        enabled: false
        function seguir() {
            if (capa.enPantallaCompleta && status === Loader.Null)
                setSource("AvisoPantallaCompleta.qml")
            if (item)
                item.mostrado = capa.enPantallaCompleta
        }
        onLoaded: {
            item.origen = Qt.binding(() => capa.origenPantallaCompleta)
            item.mostrado = capa.enPantallaCompleta
        }
    }

    Loader {
        id: dialogoArchivos
        onStatusChanged: {
            if (status === Loader.Error)
                archivosLogica.fallido("the file dialog could not be loaded")
        }
    }
}
