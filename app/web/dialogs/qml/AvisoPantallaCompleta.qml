// SPDX-License-Identifier: MIT
// Over a page that has just filled the window: whose page it is and how to leave, for a few
// seconds, so that no page can pass itself off as the program or another site unannounced.
import QtQuick
import Vecinara
import Vecinara.Web

Item {
    id: aviso

    // The origin that asked for the full screen.
    property url origen
    // Shown while the page fills the window; it fades by itself after a few seconds.
    property bool mostrado: false
    readonly property int duracion: 4000

    readonly property var textos: App.traducciones.translations
    function textoDe(clave) { return textos[clave] !== undefined ? textos[clave] : "" }

    onMostradoChanged: {
        caja.opacity = mostrado ? 1 : 0
        if (mostrado)
            espera.restart()
        else
            espera.stop()
    }

    SitioAjeno {
        id: sitio
        direccion: aviso.origen
    }

    Rectangle {
        id: caja
        objectName: "avisoPantallaCompleta"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 24
        width: Math.min(parent.width - 32,
                        Math.max(sitioTexto.implicitWidth, salirTexto.implicitWidth) + 40)
        height: columna.implicitHeight + 28
        radius: App.tema.snackRadius
        color: App.tema.snackBackground
        opacity: 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 200 } }

        Column {
            id: columna
            anchors.centerIn: parent
            spacing: 4

            Text {
                id: sitioTexto
                objectName: "textoPantallaCompleta"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, caja.width - 40)
                horizontalAlignment: Text.AlignHCenter
                text: aviso.textoDe("pantalla_completa_sitio").replace("{host}", sitio.host)
                color: App.tema.snackText
                elide: Text.ElideLeft
                textFormat: Text.PlainText
                font.family: App.tema.fontFamily
                font.pixelSize: 14 * App.escalaTexto
                font.weight: Font.Medium
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            Text {
                id: salirTexto
                objectName: "salirPantallaCompleta"
                anchors.horizontalCenter: parent.horizontalCenter
                text: aviso.textoDe("pantalla_completa_salir")
                color: App.tema.snackText
                opacity: 0.8
                textFormat: Text.PlainText
                font.family: App.tema.fontFamily
                font.pixelSize: 13 * App.escalaTexto
            }
        }
    }

    Timer {
        id: espera
        interval: aviso.duracion
        onTriggered: caja.opacity = 0
    }
}
