// SPDX-License-Identifier: MIT
// The application frame: the one screen and the notice bar. Layers that need more (the browser,
// dialogs) load their modules when they first appear, so the first frame stays light.
import QtQuick
import Vecinara

Item {
    id: marco

    // Arguments the program was started with: a platform link among them opens in the main view.
    property var argumentos: []
    // The program around the application: brings the window to the front, shows the badge on
    // its icon and hands over the arguments of later starts. None in a test's own engine.
    property QtObject anfitrion: null

    Connections {
        target: marco.anfitrion
        ignoreUnknownSignals: true
        function onArgumentosRecibidos(argumentos) { Programa.recibirArgumentos(argumentos) }
    }
    Connections {
        target: Programa
        function onAlFrentePedido(testigo) {
            if (marco.anfitrion)
                marco.anfitrion.traerAlFrente(testigo)
        }
        function onInsigniaChanged() {
            if (marco.anfitrion)
                marco.anfitrion.mostrarInsignia(Programa.insignia)
        }
    }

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

    Component.onCompleted: {
        Programa.recibirArgumentos(argumentos)
        App.marcoConstruido()
    }
}
