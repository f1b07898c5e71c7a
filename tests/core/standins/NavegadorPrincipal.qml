// SPDX-License-Identifier: MIT
// Stand-in for the main browser view: its interface only.
import QtQuick

Item {
    property string urlInicial
    property int recargas
    property Item sitioDialogos
    signal ventanaPedida(string url)
}
