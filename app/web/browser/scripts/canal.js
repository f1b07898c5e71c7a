// SPDX-License-Identifier: MIT
// Page channel: external.JavaScriptChannel(name, message) forwards to the program over the web
// channel. Runs at document creation; calls made before the channel is connected are queued.
// A long message goes in pieces, each once the program has taken the one before: as one
// message, its whole text would be parsed at once in the program and held there several times.
(function () {
    /*QWEBCHANNEL*/

    // Characters per piece; a message up to this length goes whole.
    var TROZO = "__VECINARA_TROZO__";
    // Tells this document's long messages from those of an earlier document of the view.
    var documento = Math.random().toString(36).slice(2);
    var mensajes = 0;

    var canal = null;
    var cola = [];
    // A long message is on its way: later messages wait behind it, so all arrive in order.
    var enviando = false;

    function JavaScriptChannel(nombre, mensaje) {
        cola.push([String(nombre), String(mensaje)]);
        siguiente();
    }

    function siguiente() {
        while (canal && !enviando && cola.length > 0) {
            var m = cola.shift();
            if (m[1].length <= TROZO) {
                canal.recibir(m[0], m[1]);
            } else {
                enviando = true;
                enviarEnTrozos(m[0], m[1]);
            }
        }
    }

    // Where the piece that starts at `desde` ends: never between the halves of a surrogate
    // pair, which would reach the program as two replacement characters.
    function fin(texto, desde) {
        var hasta = Math.min(desde + TROZO, texto.length);
        if (hasta < texto.length && hasta - 1 > desde) {
            var alto = texto.charCodeAt(hasta - 1);
            var bajo = texto.charCodeAt(hasta);
            if (alto >= 0xD800 && alto <= 0xDBFF && bajo >= 0xDC00 && bajo <= 0xDFFF) {
                hasta -= 1;
            }
        }
        return hasta;
    }

    function enviarEnTrozos(nombre, texto) {
        var id = documento + '-' + (++mensajes);
        var desde = 0;
        function enviarTrozo() {
            var hasta = fin(texto, desde);
            canal.recibirTrozo(nombre, id, texto.length, desde, texto.substring(desde, hasta),
                function (tomado) {
                    desde = hasta;
                    // A refused piece ends the message: the program has dropped it.
                    if (tomado === true && desde < texto.length) {
                        enviarTrozo();
                        return;
                    }
                    texto = null;
                    enviando = false;
                    siguiente();
                });
        }
        enviarTrozo();
    }

    try {
        Object.defineProperty(window.external, 'JavaScriptChannel', {
            value: JavaScriptChannel,
            configurable: true,
            writable: true
        });
    } catch (e) {
        console.log('[vecinara] canal: ' + e);
        return;
    }

    if (typeof qt === 'undefined' || !qt.webChannelTransport) {
        return;
    }
    new QWebChannel(qt.webChannelTransport, function (channel) {
        canal = channel.objects.vecinaraCanal || null;
        if (!canal) {
            cola = [];
            return;
        }
        siguiente();
    });
})();
