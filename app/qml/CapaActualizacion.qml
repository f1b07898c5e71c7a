// SPDX-License-Identifier: MIT
// Where the update check shows its dialog over the screen.
import QtQuick
import Vecinara

Item {
    id: capa

    // Runs the update check once; a due release opens the dialog over the screen.
    function comprobar() { comprobador.comprobarActualizaciones() }

    ComprobadorActualizaciones {
        id: comprobador
        objectName: "comprobadorActualizaciones"
        traducciones: App.traducciones
        onDialogoChanged: {
            if (dialogo)
                componenteDialogo.createObject(capa, { controlador: dialogo }).open()
        }
    }

    Component {
        id: componenteDialogo
        UpdateDialog {
            onClosed: {
                // The view goes first, so no binding outlives the state it shows.
                destroy()
                comprobador.dialogoCerrado()
            }
        }
    }
}
