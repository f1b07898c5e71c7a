// SPDX-License-Identifier: MIT
// The badge: a blue disc with a diagonal gradient, a soft accent shadow and the white
// apartment-building icon, scaled about its centre by `escala`.
import QtQuick
import Vecinara

Item {
    id: insignia

    property real escala: 1

    implicitWidth: 96
    implicitHeight: 96

    Item {
        id: dibujo
        anchors.fill: parent
        scale: insignia.escala
        transformOrigin: Item.Center

        // The accent's soft shadow, 8 px below the disc, drawn beforehand: it reaches 20 px
        // beyond the disc on every side.
        Image {
            x: -20
            y: -20 + 8
            width: 136
            height: 136
            source: "sombra_insignia.png"
            smooth: true
        }

        // The disc twice: its antialiased rim is drawn over itself, which gives the badge its
        // crisp edge against the shadow.
        Repeater {
            model: 2
            // A vertical gradient turned by 45 degrees is a diagonal one; the disc stays a disc.
            Rectangle {
                required property int index
                anchors.fill: parent
                radius: width / 2
                rotation: index === 1 ? -45 : 0
                antialiasing: true
                gradient: degradado
            }
        }

        Gradient {
            id: degradado
            GradientStop { position: 0.0; color: "#60A5FA" }
            GradientStop { position: 0.5; color: "#2563EB" }
            GradientStop { position: 1.0; color: "#1E40AF" }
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
