// SPDX-License-Identifier: MIT
// The zoom level, shown for a moment while it changes.
import QtQuick
import Vecinara

Rectangle {
    id: indicador
    objectName: "indicadorZoom"

    property int nivel: 100

    function mostrar(valor) {
        nivel = valor
        opacity = 1
        ocultar.restart()
    }

    width: etiqueta.implicitWidth + 40
    height: etiqueta.implicitHeight + 20
    radius: height / 2
    color: App.tema.snackBackground
    opacity: 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 150 } }

    Text {
        id: etiqueta
        objectName: "textoZoom"
        anchors.centerIn: parent
        text: indicador.nivel + "\u00a0%"
        color: App.tema.snackText
        font.family: App.tema.fontFamily
        font.pixelSize: 18
        font.weight: Font.DemiBold
    }

    Timer {
        id: ocultar
        interval: 1200
        onTriggered: indicador.opacity = 0
    }
}
