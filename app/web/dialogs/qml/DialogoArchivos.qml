// SPDX-License-Identifier: MIT
// The desktop's file dialog for a page's file input: the desktop's own where the platform theme
// or the desktop portal offers one, Qt's otherwise. Opens whenever the page asks.
import QtQuick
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
        if (logica.modo === ArchivosPagina.Carpeta) {
            carpetas.currentFolder = logica.carpetaInicial
            carpetas.open()
        } else {
            archivos.fileMode = logica.modo === ArchivosPagina.Varios ? FileDialog.OpenFiles
                                                                      : FileDialog.OpenFile
            archivos.nameFilters = raiz.filtros
            archivos.currentFolder = logica.carpetaInicial
            archivos.open()
        }
    }

    Component.onCompleted: abrir()
    Connections {
        target: raiz.logica
        function onCambiado() { raiz.abrir() }
    }

    FileDialog {
        id: archivos
        objectName: "dialogoArchivos"
        title: raiz.logica.modo === ArchivosPagina.Varios ? raiz.texto("archivos_elegir_varios")
                                                          : raiz.texto("archivos_elegir")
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
