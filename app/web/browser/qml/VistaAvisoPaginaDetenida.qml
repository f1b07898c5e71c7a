// SPDX-License-Identifier: MIT
// The program's own notice over a page whose process ended twice in a short time: what happened,
// and a button that loads the page again.
import QtQuick
import Vecinara
import Vecinara.Web

MarcoAviso {
    id: aviso
    objectName: "avisoPaginaDetenida"

    required property AvisoPaginaDetenida estado

    readonly property var textos: App.traducciones.translations

    function textoDe(clave) { return textos[clave] !== undefined ? textos[clave] : "" }

    visible: estado.visible
    // A page with a warning mark.
    trazo: "M 6 3 L 14 3 L 18 7 L 18 21 L 6 21 Z M 14 3 L 14 7 L 18 7 M 12 10.5 L 12 14.5 M 12 17.5 L 12 17.6"
    titulo: textoDe("pagina_detenida_titulo")
    texto: textoDe("pagina_detenida_texto")
    textoBoton: textoDe("recargar")
    nombreBoton: "avisoRecargar"
    onPulsado: estado.recargar()
}
