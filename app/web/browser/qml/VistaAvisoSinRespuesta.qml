// SPDX-License-Identifier: MIT
// The program's own notice over a page that has not answered for a while, as a browser's "page
// unresponsive": what happened, and a button that ends the stuck page and loads it again. It goes
// by itself if the page answers in the end.
import QtQuick
import Vecinara
import Vecinara.Web

MarcoAviso {
    id: aviso
    objectName: "avisoSinRespuesta"

    required property AvisoSinRespuesta estado

    readonly property var textos: App.traducciones.translations

    function textoDe(clave) { return textos[clave] !== undefined ? textos[clave] : "" }

    visible: estado.visible
    // An hourglass.
    trazo: "M 7 3 L 17 3 M 7 21 L 17 21 M 8 3 C 8 8 16 9 16 12 C 16 15 8 16 8 21"
         + " M 16 3 C 16 8 8 9 8 12 C 8 15 16 16 16 21"
    titulo: textoDe("sin_respuesta_titulo")
    texto: textoDe("sin_respuesta_texto")
    textoBoton: textoDe("recargar")
    nombreBoton: "avisoRecargarSinRespuesta"
    onPulsado: estado.recargar()
}
