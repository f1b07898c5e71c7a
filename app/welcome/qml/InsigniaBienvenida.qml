// SPDX-License-Identifier: MIT
// The badge: a blue disc with a diagonal gradient, a soft accent shadow and the white
// apartment-building icon, scaled about its centre by `escala`.
import QtQuick
import Qt5Compat.GraphicalEffects
import Vecinara

Item {
    id: insignia

    property color acento
    property real escala: 1

    implicitWidth: 96
    implicitHeight: 96

    Item {
        id: dibujo
        anchors.fill: parent
        scale: insignia.escala
        transformOrigin: Item.Center

        DropShadow {
            anchors.fill: disco
            source: disco
            horizontalOffset: 0
            verticalOffset: 8
            radius: 20
            samples: 41
            color: Qt.rgba(insignia.acento.r, insignia.acento.g, insignia.acento.b, 0.40)
        }

        // A vertical gradient turned by 45 degrees is a diagonal one; the disc stays a disc.
        Rectangle {
            id: disco
            anchors.fill: parent
            radius: width / 2
            rotation: -45
            antialiasing: true
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#60A5FA" }
                GradientStop { position: 0.5; color: "#2563EB" }
                GradientStop { position: 1.0; color: "#1E40AF" }
            }
        }

        IconoTenido {
            anchors.centerIn: parent
            width: 48
            height: 48
            fuente: "icono_edificio.svg"
            color: "#FFFFFF"
        }
    }
}
