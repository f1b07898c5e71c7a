// SPDX-License-Identifier: MIT
// One piece of the entrance: fades in and rises 18 px as its slice `t` goes from 0 to 1.
// The piece keeps its place in the column, so the others do not move while it appears.
import QtQuick

Item {
    id: pieza

    property real t: 0
    default property alias contenido: caja.data

    width: parent ? parent.width : 0
    implicitHeight: caja.childrenRect.height
    opacity: t
    transform: Translate { y: (1 - pieza.t) * 18 }

    Item {
        id: caja
        width: pieza.width
        height: childrenRect.height
    }
}
