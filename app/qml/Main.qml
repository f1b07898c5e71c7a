// SPDX-License-Identifier: MIT
// The application frame: the one screen and the notice bar. Layers that need more (the browser,
// dialogs) load their modules when they first appear, so the first frame stays light.
import QtQuick
import Vecinara

Item {
    id: marco

    // Arguments the host passed on; the application does not use them.
    property var argumentos: []

    DesktopWebviewScreen {
        anchors.fill: parent
    }

    NoticeBar {
        id: avisos
        anchors.fill: parent
    }

    Component.onCompleted: App.marcoConstruido()
}
