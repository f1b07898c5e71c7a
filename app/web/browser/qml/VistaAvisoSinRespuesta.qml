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
    trazo: "M 5 3 L 19 3 M 5 21 L 19 21 M 7 3 C 7 8 11 10 11 12 C 11 14 7 16 7 21"
         + " M 17 3 C 17 8 13 10 13 12 C 13 14 17 16 17 21 M 9.5 18.5 L 14.5 18.5"
    titulo: textoDe("sin_respuesta_titulo")
    texto: textoDe("sin_respuesta_texto")
    textoBoton: textoDe("recargar")
    nombreBoton: "avisoRecargarSinRespuesta"
    onPulsado: estado.recargar()
}
