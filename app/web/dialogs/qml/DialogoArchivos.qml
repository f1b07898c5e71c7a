// SPDX-License-Identifier: MIT
// The desktop's file dialog for a page's file input: the desktop's own where the platform theme
// or the desktop portal offers one, Qt's otherwise. Opens whenever the page asks.
import QtQuick
// Qt's own dialog's Material appearance is set from here.
import QtQuick.Controls.Material
import QtQuick.Dialogs
// Qt's own dialog, where the desktop offers none, lists folders with this module; a dialog made
// without it ends the program, so without it this file does not load and the page is refused.
import Qt.labs.folderlistmodel
import Vecinara
import Vecinara.Web

Item {
    id: raiz

    required property ArchivosPagina logica

    readonly property var textos: App.traducciones.translations
    function texto(clave) { return textos[clave] !== undefined ? textos[clave] : "" }
    readonly property var filtros: logica.patrones.length > 0
        ? [texto("archivos_admitidos") + " (" + logica.patrones.join(" ") + ")",
           texto("archivos_todos") + " (*)"]
        : [texto("archivos_todos") + " (*)"]

    function abrir() {
        if (!logica.abierto)
            return
        // Qt's own dialog (where the desktop offers none) in the program's language and theme.
        logica.traducirDialogoPropio({ "Filter": texto("archivos_filtro"),
                                       "File name": texto("archivos_nombre") })
        let dialogo = carpetas
        if (logica.modo !== ArchivosPagina.Carpeta) {
            dialogo = logica.modo === ArchivosPagina.Varios ? varios : uno
            dialogo.nameFilters = raiz.filtros
        }
        dialogo.currentFolder = logica.carpetaInicial
        dialogo.open()
        logica.vestirDialogoPropio(raiz, App.tema.oscuro, "#2563EB")
    }

    // A dialog whose page went (or whose request was answered otherwise) does not stay up.
    function cerrar() {
        for (const dialogo of [uno, varios, carpetas]) {
            if (dialogo.visible)
                dialogo.close()
        }
    }

    Component.onCompleted: abrir()
    Connections {
        target: raiz.logica
        function onCambiado() {
            if (raiz.logica.abierto)
                raiz.abrir()
            else
                raiz.cerrar()
        }
    }

    // One dialog per mode: Qt's desktop-portal dialog keeps "several files" once it was asked
    // for, so a dialog shared with a single-file input would go on offering several.
    FileDialog {
        id: uno
        objectName: "dialogoArchivos"
        fileMode: FileDialog.OpenFile
        title: raiz.texto("archivos_elegir")
        onAccepted: raiz.logica.elegidos(selectedFiles)
        onRejected: raiz.logica.cancelado()
    }

    FileDialog {
        id: varios
        objectName: "dialogoVariosArchivos"
        fileMode: FileDialog.OpenFiles
        title: raiz.texto("archivos_elegir_varios")
        onAccepted: raiz.logica.elegidos(selectedFiles)
        onRejected: raiz.logica.cancelado()
    }

    FolderDialog {
        id: carpetas
        objectName: "dialogoCarpeta"
        title: raiz.texto("archivos_elegir_carpeta")
        onAccepted: raiz.logica.elegidos([selectedFolder])
        onRejected: raiz.logica.cancelado()
    }
}
