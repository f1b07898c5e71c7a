// SPDX-License-Identifier: MIT
// The main browser view's place in the screen. The embedded browser arrives here.
import QtQuick

Item {
    // The address the browser opens when created; read only once.
    property string urlInicial
    // Reload counter of the screen: every change reloads the page.
    property int recargas
    // A link, window or frame that leaves the platform asks for the pop-up window.
    signal ventanaPedida(string url)
}
