// SPDX-License-Identifier: MIT
// The main browser view: the platform's pages, with links, windows and frames that leave them
// sent to the pop-up window.
import QtQuick
import Vecinara
import Vecinara.Web

Item {
    id: navegador

    // The address the browser opens when created; read only once.
    property string urlInicial
    // Reload counter of the screen: every change reloads the page.
    property int recargas
    // A link, window or frame that leaves the platform asks for the pop-up window.
    signal ventanaPedida(string url)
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

    CefWebview {
        id: vista
        objectName: "vistaPrincipal"
        anchors.fill: parent
        focus: true
        intercepta: true
        urlInicial: navegador.urlInicial
        recargas: navegador.recargas
        onVentana: url => navegador.ventanaPedida(url)
        onTecladoLibre: navegador.tecladoLibre()
    }
}
