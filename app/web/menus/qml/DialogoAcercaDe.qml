// SPDX-License-Identifier: MIT
// About Vecinara: version and build, licence, where the user's data lives, and a button that
// copies these details for support.
import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vecinara
import Vecinara.Web

Popup {
    id: dialogo
    objectName: "dialogoAcercaDe"

    readonly property bool oscuro: App.tema.oscuro
    readonly property color colorTitulo: oscuro ? "#FFFFFF" : "#1E293B"
    readonly property color colorSecundario: oscuro ? "#BDBDBD" : "#64748B"
    readonly property var textos: App.traducciones.translations
    function texto(clave) { return textos[clave] !== undefined ? textos[clave] : "" }

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(480, parent.width - 48)
    x: Math.round((parent.width - width) / 2)
    y: Math.round((parent.height - height) / 2)
    padding: 24
    font.family: App.tema.fontFamily
    Material.theme: oscuro ? Material.Dark : Material.Light
    Material.accent: "#2563EB"
    Material.primary: "#2563EB"

    background: Rectangle {
        radius: 20
        color: dialogo.oscuro ? "#1E293B" : "#FFFFFF"
    }

    AcercaDe { id: acerca }

    component Dato: ColumnLayout {
        property alias etiqueta: etiqueta.text
        property alias valor: valor.text
        property alias nombreValor: valor.objectName
        spacing: 2
        Layout.fillWidth: true
        Label {
            id: etiqueta
            font.pixelSize: 12
            font.weight: Font.Medium
            color: dialogo.colorSecundario
        }
        // Selectable, so a path can be copied alone.
        TextEdit {
            id: valor
            Layout.fillWidth: true
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            font.family: App.tema.fontFamily
            font.pixelSize: 14
            color: dialogo.colorTitulo
            selectionColor: "#2563EB"
        }
    }

    contentItem: ColumnLayout {
        spacing: 14

        Label {
            objectName: "tituloAcercaDe"
            text: dialogo.texto("acerca_de_vecinara")
            font.pixelSize: 18
            font.weight: Font.DemiBold
            color: dialogo.colorTitulo
        }
        Label {
            objectName: "versionAcercaDe"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: dialogo.texto("acerca_version").replace("{version}", acerca.version)
                                                 .replace("{build}", acerca.compilacion)
            font.pixelSize: 14
            color: dialogo.colorTitulo
        }
        Dato {
            etiqueta: dialogo.texto("acerca_licencia")
            valor: acerca.licencia
            nombreValor: "licenciaAcercaDe"
        }
        Dato {
            etiqueta: dialogo.texto("acerca_preferencias")
            valor: acerca.carpetaPreferencias
            nombreValor: "preferenciasAcercaDe"
        }
        Dato {
            etiqueta: dialogo.texto("acerca_perfil")
            valor: acerca.carpetaPerfil
            nombreValor: "perfilAcercaDe"
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: 4
            spacing: 8
            Button {
                objectName: "copiarAcercaDe"
                text: dialogo.texto("acerca_copiar")
                flat: true
                onClicked: {
                    acerca.copiarDetalles()
                    App.avisos.mostrar(dialogo.texto("acerca_copiado"))
                }
            }
            Button {
                objectName: "cerrarAcercaDe"
                text: dialogo.texto("cerrar")
                highlighted: true
                onClicked: dialogo.close()
            }
        }
    }
}
