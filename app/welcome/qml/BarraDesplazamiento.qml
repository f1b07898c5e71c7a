// SPDX-License-Identifier: MIT
// A thin scroll bar beside a view that is taller than its window: shows which part is in sight,
// and its handle (or a press on its track) moves the view.
import QtQuick

Item {
    id: barra

    required property Flickable vista
    property color color

    implicitWidth: 12
    visible: vista.contentHeight > vista.height

    Rectangle {
        id: asa
        objectName: "asa"
        x: 3
        width: 6
        radius: 3
        y: barra.vista.visibleArea.yPosition * barra.height
        height: barra.vista.visibleArea.heightRatio * barra.height
        color: barra.color
        opacity: arrastre.pressed ? 0.7 : arrastre.containsMouse ? 0.55 : 0.35
    }

    MouseArea {
        id: arrastre

        // Where on the handle it was taken, so it does not jump under the pointer.
        property real agarre: 0

        function llevar(y) {
            const libre = barra.height - asa.height
            const parte = libre > 0 ? Math.max(0, Math.min(1, (y - agarre) / libre)) : 0
            barra.vista.contentY = parte * (barra.vista.contentHeight - barra.vista.height)
        }

        anchors.fill: parent
        hoverEnabled: true
        onPressed: (raton) => {
            const sobreAsa = raton.y >= asa.y && raton.y <= asa.y + asa.height
            agarre = sobreAsa ? raton.y - asa.y : asa.height / 2
            llevar(raton.y)
        }
        onPositionChanged: (raton) => { if (pressed) llevar(raton.y) }
    }
}
