// SPDX-License-Identifier: MIT
// The application frame: theme, text scale, the one screen and the notice bar.
import QtQuick
import QtQuick.Controls.Material
import Vecinara

Item {
    id: marco

    // Arguments the host passed on; the application does not use them.
    property var argumentos: []

    Material.theme: App.tema.oscuro ? Material.Dark : Material.Light
    Material.primary: App.tema.primary
    Material.accent: App.tema.primary
    Material.background: App.tema.pageBackground
    Material.foreground: App.tema.onBackground

    DesktopWebviewScreen {
        anchors.fill: parent
    }

    NoticeBar {
        id: avisos
        anchors.fill: parent
    }

    Component.onCompleted: App.marcoConstruido()
}
