// SPDX-License-Identifier: MIT
// The application frame: the one screen and the notice bar. Layers that need more (the browser,
// dialogs) load their modules when they first appear, so the first frame stays light.
import QtQuick
import Vecinara

Item {
    id: marco

    // Arguments the host passed on; the application does not use them.
    property var argumentos: []

    // The window clears to the page background: the host shows it in that colour before the
    // first frame, and nothing of another colour shows through while a layer loads.
    Binding {
        target: marco.Window.window
        property: "color"
        value: App.tema.pageBackground
        when: marco.Window.window !== null
    }

    DesktopWebviewScreen {
        anchors.fill: parent
    }

    NoticeBar {
        id: avisos
        anchors.fill: parent
    }

    Component.onCompleted: App.marcoConstruido()
}
