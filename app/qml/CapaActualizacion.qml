// SPDX-License-Identifier: MIT
// Where the update check shows its dialog over the screen.
import QtQuick
import Vecinara

Item {
    id: capa

    // Whether the dialog shows: the layers under it take no keys meanwhile.
    readonly property bool dialogoAbierto: dialogo !== null
    property QtObject dialogo: null
    // The dialog has closed: the keyboard goes back to the page.
    signal dialogoCerrado()

    // Runs the update check once; a due release opens the dialog over the screen.
    function comprobar() { comprobador.comprobarActualizaciones() }
    // The check the user asked for: the dialog, or a notice that says how it went.
    function buscar() { comprobador.buscarAhora() }

    ComprobadorActualizaciones {
        id: comprobador
        objectName: "comprobadorActualizaciones"
        traducciones: App.traducciones
        onDialogoChanged: {
            if (dialogo)
                capa.mostrarDialogo(dialogo)
        }
        onBusquedaSinOferta: leido => App.avisos.mostrar(
            App.traducciones.texto(leido ? "actualizacion_al_dia" : "actualizacion_buscar_error"))
    }

    // The dialog's file (and the controls style it brings) loads only when a release is due, so
    // a start without one does not pay for it while the page loads.
    function mostrarDialogo(controlador) {
        const componente = Qt.createComponent("UpdateDialog.qml")
        const vista = componente.createObject(capa, { controlador: controlador })
        if (!vista) {
            console.warn(componente.errorString())
            comprobador.dialogoCerrado()
            return
        }
        vista.closed.connect(() => {
            if (!capa)
                return // the screen is going, and the dialog with it
            // The view goes first, so no binding outlives the state it shows.
            capa.dialogo = null
            vista.destroy()
            comprobador.dialogoCerrado()
            capa.dialogoCerrado()
        })
        capa.dialogo = vista
        vista.open()
    }
}
