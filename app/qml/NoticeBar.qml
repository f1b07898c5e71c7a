// SPDX-License-Identifier: MIT
// Transient notices: a floating bar at the bottom of the window.
import QtQuick
import Vecinara

Item {
    id: barra

    property int duracion: 4000

    Rectangle {
        id: caja
        objectName: "aviso"
        property alias texto: etiqueta.text
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        width: Math.min(parent.width - 32, etiqueta.implicitWidth + 32)
        height: etiqueta.implicitHeight + 28
        radius: App.tema.snackRadius
        color: App.tema.snackBackground
        opacity: 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150 } }

        Text {
            id: etiqueta
            anchors.centerIn: parent
            width: Math.min(implicitWidth, barra.width - 64)
            wrapMode: Text.Wrap
            color: App.tema.snackText
            font.pixelSize: 14 * App.escalaTexto
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }

    Timer {
        id: espera
        interval: barra.duracion
        onTriggered: caja.opacity = 0
    }

    Connections {
        target: App.avisos
        function onAvisoSolicitado(texto, fondo) {
            etiqueta.text = texto
            caja.color = fondo.a > 0 ? fondo : App.tema.snackBackground
            caja.opacity = 1
            espera.restart()
        }
    }
}
