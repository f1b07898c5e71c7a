// SPDX-License-Identifier: MIT
// Page channel: external.JavaScriptChannel(name, message) forwards to the program over the web
// channel. Runs at document creation; calls made before the channel is connected are queued.
// A long message goes in pieces, each once the program has taken the one before: as one
// message, its whole text would be parsed at once in the program and held there several times.
// The program's own scripts may also send a long message while they are still making it.
(function () {
    // Once per document, however many times it is run.
    if (window.__vecinaraPulso) {
        return;
    }

    /*QWEBCHANNEL*/

    // Characters per piece; a message up to this length goes whole.
    var TROZO = "__VECINARA_TROZO__";
    // Tells this document's long messages from those of an earlier document of the view.
    var documento = Math.random().toString(36).slice(2);
    var mensajes = 0;

    var canal = null;
    // Messages not sent yet: a text, or the pieces of a message still being made.
    var cola = [];
    // A long message is on its way: later messages wait behind it, so all arrive in order.
    var enviando = false;

    function JavaScriptChannel(nombre, mensaje) {
        cola.push({ nombre: String(nombre), texto: String(mensaje) });
        siguiente();
    }

    // For the program's own scripts: a long message sent while it is being made. `fuente` has
    // `previsto` (its expected length in characters, 0 if unknown), `siguiente()`, a promise of
    // the next piece as { texto, ultimo }, rejected when the message cannot be finished, and
    // `cancelar()`, for when the program has dropped it.
    function porPartes(nombre, fuente) {
        cola.push({ nombre: String(nombre), fuente: fuente });
        siguiente();
    }

    function siguiente() {
        while (canal && !enviando && cola.length > 0) {
            var m = cola.shift();
            if (m.fuente) {
                enviando = true;
                enviarPorPartes(m.nombre, m.fuente);
            } else if (m.texto.length <= TROZO) {
                canal.recibir(m.nombre, m.texto);
            } else {
                enviando = true;
                enviarPorPartes(m.nombre, fuenteDeTexto(m.texto));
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

    // A long text, cut into pieces as they are asked for.
    function fuenteDeTexto(texto) {
        var desde = 0;
        return {
            previsto: texto.length,
            siguiente: function () {
                var hasta = fin(texto, desde);
                var parte = { texto: texto.substring(desde, hasta), ultimo: hasta >= texto.length };
                desde = hasta;
                return Promise.resolve(parte);
            },
            cancelar: function () {
                texto = '';
            }
        };
    }

    // Each piece once the program has taken the one before.
    function enviarPorPartes(nombre, fuente) {
        var id = documento + '-' + (++mensajes);
        var desde = 0;
        function terminar() {
            enviando = false;
            siguiente();
        }
        function enviar(parte) {
            canal.recibirTrozo(nombre, id, desde, parte.texto, fuente.previsto, parte.ultimo,
                function (tomado) {
                    desde += parte.texto.length;
                    if (tomado === true && !parte.ultimo) {
                        pedir();
                        return;
                    }
                    // A refused piece ends the message: the program has dropped it.
                    if (tomado !== true) {
                        fuente.cancelar();
                    }
                    terminar();
                });
        }
        function pedir() {
            fuente.siguiente().then(enviar, terminar);
        }
        pedir();
    }

    // A sign of life, which the program asks for every second: a page whose script never
    // yields cannot give it. Fixed on the window before the page's own scripts run.
    function pulso() {
        if (canal) {
            canal.pulso();
        }
    }

    try {
        Object.defineProperty(window, '__vecinaraPulso', { value: pulso });
    } catch (e) {
        console.log('[vecinara] canal: ' + e);
    }

    try {
        Object.defineProperty(JavaScriptChannel, 'porPartes', { value: porPartes });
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
