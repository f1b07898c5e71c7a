// SPDX-License-Identifier: MIT
// The windows a page opens with no address to write and print: real browser windows of the
// program that never show. Also renders a view's document to PDF when the page prints it.
import QtQuick
import QtWebEngine
import Vecinara.Web

Item {
    id: capa
    visible: false
    // Nobody uses these windows: they never take the keyboard from the page.
    enabled: false

    // The view's logic (CefWebviewLogica), whose decisions these windows follow.
    required property QtObject logica
    readonly property VentanasOcultas ocultas: logica.ocultas

    // Adopts the browser's new window as a hidden one, when the page may have one more;
    // otherwise the page's opening gets a window that is closed at once.
    function abrir(request) {
        if (!ocultas.reservar())
            return
        const vista = ventana.createObject(capa)
        if (vista) {
            request.openIn(vista)
            vista.marcarAdoptada()
        } else
            ocultas.cerrada(null)
    }

    Connections {
        target: capa.ocultas
        function onRenderizarPedido(vista) {
            // The engine lays the document out for print (its print styles), on A4 unless the
            // document names its own sheet: Qt's own page size does not reach the engine. The
            // script runs before the print, in the order the engine takes them; no result is
            // waited for (Qt 6.4 crashes on one for a view being destroyed).
            vista.runJavaScript(capa.ocultas.scriptPapel, WebEngineScript.ApplicationWorld)
            vista.printToPdf(pdf => {
                capa.ocultas.renderizada(vista, pdf)
                if (vista.cerrarTrasRenderizar)
                    vista.destroy()
            }, WebEngineView.A4, WebEngineView.Portrait)
        }
        function onCerrarPedido(vista) {
            if (vista && vista.cerrar)
                vista.cerrar()
        }
        function onCerrarTodasPedido() {
            for (let i = capa.children.length - 1; i >= 0; --i) {
                if (capa.children[i].cerrar)
                    capa.children[i].cerrar()
            }
        }
    }

    Component {
        id: ventana

        WebEngineView {
            id: oculta
            focus: false
            activeFocusOnPress: false
            width: 1000
            height: 1400
            profile: ComponenteNavegador.perfil
            // As in every view of the shared profile, or Qt turns the PDF viewer off.
            settings.pluginsEnabled: true
            settings.pdfViewerEnabled: true
            // Closing waits for a document being rendered (a page prints, then closes at once).
            property bool cerrarTrasRenderizar: false
            function cerrar() {
                if (capa.ocultas.renderizando(oculta))
                    cerrarTrasRenderizar = true
                else
                    oculta.destroy()
            }

            Component.onDestruction: capa.ocultas.cerrada(oculta)
            // The window's number, for the page's print script: its print is asked for by a
            // message of the page, as the engine's own print of a window just opened may be
            // lost (the window is not yet the program's when the page prints it).
            function marcarAdoptada() {
                runJavaScript("window.__vecinaraAdoptada = " + capa.ocultas.adoptada(oculta),
                    WebEngineScript.MainWorld)
            }
            onLoadingChanged: info => {
                if (info.status === WebEngineView.LoadSucceededStatus)
                    marcarAdoptada()
            }
            onPrintRequested: capa.logica.imprimirVista(oculta, true)
            onWindowCloseRequested: oculta.cerrar()
            onRenderProcessTerminated: oculta.cerrar()
            // A window sent to a web address is no longer a document to write: its address
            // goes where any other window's goes, and the hidden window closes.
            onNavigationRequested: request => {
                if (!request.isMainFrame || !capa.ocultas.esDireccionWeb(request.url))
                    return
                request.reject()
                capa.logica.ventanaNueva(request.url)
                oculta.cerrar()
            }
            onNewWindowRequested: request => capa.logica.ventanaNueva(request.requestedUrl)
            // Nobody sees this window: nothing it asks of the user is shown.
            onJavaScriptDialogRequested: request => {
                request.accepted = true
                request.dialogReject()
            }
            onFileDialogRequested: request => {
                request.accepted = true
                request.dialogReject()
            }
            onFeaturePermissionRequested: (origen, permiso) =>
                grantFeaturePermission(origen, permiso, false)
            onContextMenuRequested: request => request.accepted = true
        }
    }
}
