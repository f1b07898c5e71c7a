// SPDX-License-Identifier: MIT
// The main browser view: the platform's pages, with links, windows and frames that leave them
// sent to the pop-up window. A page outside the platform's domain shows with a bar above it
// that names its site and leads back to the platform.
import QtQuick
import Vecinara
import Vecinara.Web

Item {
    id: navegador

    // The address the browser opens when created; read only once.
    property string urlInicial
    // Reload counter of the screen: every change reloads the page.
    property int recargas
    // A link, window or frame that leaves the platform asks for the pop-up window; with
    // `sesionEditor` the documents editor may be signed in for it.
    signal ventanaPedida(string url, bool sesionEditor)
    // A page of this run started a download: the screen shows the downloads panel.
    readonly property bool hayDescargas: Descargas.hayDescargas
    // Where the page's script dialogs show: above the pop-up, whose veil would hide them.
    property alias sitioDialogos: vista.sitioDialogos
    // One of those dialogs closed: the page on top may have the keyboard back.
    signal tecladoLibre()

    // Gives the keyboard back to the page.
    function enfocar() { vista.enfocar() }
    // Shows a platform page in place of the one shown.
    function abrir(direccion) { vista.abrir(direccion) }
    // Something of the program's own (the pop-up, the update dialog) is about to show over the
    // page: a page filling the window would hide it.
    function salirDePantallaCompleta() { vista.salirDePantallaCompleta() }

    // The site of the page shown now, at every navigation, redirects and changes in place too.
    SitioAjeno {
        id: sitio
        direccion: vista.logica.pagina
    }

    // Its file loads the first time the main view leaves the platform.
    Loader {
        id: barra
        objectName: "capaSitioAjeno"
        anchors { top: parent.top; left: parent.left; right: parent.right }
        height: item ? item.implicitHeight : 0
        active: sitio.fuera
        source: active ? "BarraSitioAjeno.qml" : ""
        Binding {
            target: barra.item
            property: "host"
            value: sitio.host
            when: barra.item !== null
        }
        Binding {
            target: barra.item
            property: "segura"
            value: sitio.segura
            when: barra.item !== null
        }
        Connections {
            target: barra.item
            ignoreUnknownSignals: true
            function onVolver() {
                vista.abrir(navegador.urlInicial)
                vista.enfocar()
            }
        }
    }

    CefWebview {
        id: vista
        objectName: "vistaPrincipal"
        anchors {
            top: barra.bottom
            left: parent.left
            right: parent.right
            bottom: parent.bottom
        }
        focus: true
        intercepta: true
        urlInicial: navegador.urlInicial
        recargas: navegador.recargas
        onVentana: (url, sesionEditor) => navegador.ventanaPedida(url, sesionEditor)
        onTecladoLibre: navegador.tecladoLibre()
    }
}
