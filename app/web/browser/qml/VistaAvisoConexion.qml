// SPDX-License-Identifier: MIT
// The program's own notice over a page that could not be loaded: what happened, which host, what
// to do, and a button that tries again at once. The tries on their own are the notice's logic.
import QtQuick
import Vecinara
import Vecinara.Web

MarcoAviso {
    id: aviso
    objectName: "avisoConexion"

    required property AvisoConexion estado

    readonly property var textos: App.traducciones.translations

    function textoDe(clave) { return textos[clave] !== undefined ? textos[clave] : "" }

    visible: estado.visible
    // A cloud with a stroke through it, or a lock for a connection that is not secure.
    trazo: estado.inseguro
        ? "M 6 11 L 18 11 L 18 21 L 6 21 Z M 8.5 11 L 8.5 7.5 A 3.5 3.5 0 0 1 15.5 7.5 L 15.5 11 M 12 15 L 12 17"
        : "M 7 18 L 17.5 18 A 4 4 0 0 0 17.5 10 A 6 6 0 0 0 6 10.5 A 3.75 3.75 0 0 0 7 18 Z M 3 3 L 21 21"
    colorTrazo: estado.inseguro ? "#EF4444" : azul
    titulo: textoDe(estado.inseguro ? "conexion_insegura_titulo" : "sin_conexion_titulo")
    texto: textoDe(estado.inseguro ? "conexion_insegura_texto" : "sin_conexion_texto")
               .replace("{host}", estado.host)
    textoBoton: textoDe("reintentar")
    nombreBoton: "avisoReintentar"
    onPulsado: estado.reintentar()
}
