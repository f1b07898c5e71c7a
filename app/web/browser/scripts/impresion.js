// SPDX-License-Identifier: MIT
// Print interception: the page's print function and Control/Command+P send a print message with
// the PDF the page is or holds, or with the page's address.
(function () {
    function enviar(mensaje) {
        try {
            external.JavaScriptChannel('vecinaraImprimir', mensaje);
        } catch (e) {
            console.log('[vecinara] imprimir:', e);
        }
    }

    // A document is taken for a PDF only by its type: a blob: of any other type (a page made
    // in memory) is printed as a page.
    function esTipoPdf(tipo) {
        return String(tipo || '').split(';')[0].trim().toLowerCase() === 'application/pdf';
    }

    function urlDelPdf() {
        try {
            if (esTipoPdf(document.contentType)) {
                return document.location.href;
            }
            var elementos = document.querySelectorAll('embed, iframe');
            for (var i = 0; i < elementos.length; i++) {
                var el = elementos[i];
                var nombre = el.tagName.toLowerCase();
                var src = el.getAttribute('src') || '';
                if ((nombre === 'embed' && el.getAttribute('type') === 'application/pdf')
                    || (nombre === 'iframe' && src.indexOf('blob:') === 0)) {
                    return el.src || src;
                }
            }
        } catch (e) {
            return null;
        }
        return null;
    }

    var ALFABETO = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
    var ANTES = '{"tipo":"pdf","datos":"';
    var DESPUES = '"}';
    // Characters of Base64 per piece of the message.
    var TROZO = "__VECINARA_TROZO__";
    // Pieces made ahead of the channel: enough that it never waits, few enough that the page
    // does not hold the document again.
    var ADELANTO = 2;
    // A document that sends nothing for this long is given up: the page's channel would wait
    // behind it for ever.
    var SIN_PROGRESO_MS = 15000;

    // The PDF message, as JSON.stringify({tipo: 'pdf', datos: <standard Base64>}) would write
    // it (Base64 needs no escaping), made in pieces for the page channel while the response's
    // body arrives: reading, encoding and sending keep pace with one another, and the document
    // is never whole in the page, as bytes or as text. The browser's own encoders would need
    // the bytes as a Blob, whose copy lives in the program's process until the page lets it go.
    // A body that breaks off leaves the message unfinished, which the program drops, and calls
    // `alFallar` with the error.
    function fuenteDelPdf(respuesta, alFallar) {
        var letras = new Uint8Array(64);
        for (var k = 0; k < 64; k++) {
            letras[k] = ALFABETO.charCodeAt(k);
        }
        var decodificador = new TextDecoder();
        var lector = respuesta.body.getReader();
        // The Base64 of the piece being made.
        var parte = new Uint8Array(TROZO);
        var j = 0;
        var primera = true;
        // Bytes of an unfinished group of three, carried to the next part of the body.
        var resto = [];
        // Pieces made and not asked for yet; a request waiting for the next one.
        var hechas = [];
        var pedido = null;
        var fallo = null;
        var leyendo = false;
        var acabado = false;
        var plazo = null;

        function grupo(a, b, c) {
            var g = (a << 16) | (b << 8) | c;
            parte[j++] = letras[g >> 18];
            parte[j++] = letras[(g >> 12) & 63];
            parte[j++] = letras[(g >> 6) & 63];
            parte[j++] = letras[g & 63];
        }
        // A group of four more characters closes the piece when it has no room for them.
        function hacerSitio() {
            if (j + 4 > TROZO) {
                cerrar(false);
            }
        }
        function cerrar(ultimo) {
            var texto = decodificador.decode(parte.subarray(0, j));
            j = 0;
            if (primera) {
                texto = ANTES + texto;
                primera = false;
            }
            if (ultimo) {
                texto += DESPUES;
                acabado = true;
            }
            hechas.push({ texto: texto, ultimo: ultimo });
        }
        function anadir(bytes) {
            var n = bytes.length;
            var i = 0;
            while (resto.length > 0 && resto.length < 3 && i < n) {
                resto.push(bytes[i++]);
            }
            if (resto.length === 3) {
                hacerSitio();
                grupo(resto[0], resto[1], resto[2]);
                resto = [];
            }
            while (i + 2 < n) {
                hacerSitio();
                // The groups that fit in this piece, without a check for each.
                var hasta = Math.min(n - 2, i + ((TROZO - j) >> 2) * 3);
                for (; i < hasta; i += 3) {
                    grupo(bytes[i], bytes[i + 1], bytes[i + 2]);
                }
            }
            for (; i < n; i++) {
                resto.push(bytes[i]);
            }
        }
        function terminar() {
            hacerSitio();
            if (resto.length > 0) {
                // The last one or two bytes, padded with zero bits, then '=' for each missing.
                var dos = resto.length > 1;
                grupo(resto[0], dos ? resto[1] : 0, 0);
                if (!dos) {
                    parte[j - 2] = 61;
                }
                parte[j - 1] = 61;
                resto = [];
            }
            cerrar(true);
        }
        // Answers a waiting request once there is a piece or a failure to answer it with.
        function responder() {
            if (!pedido || (hechas.length === 0 && !fallo)) {
                return;
            }
            var p = pedido;
            pedido = null;
            if (hechas.length > 0) {
                p.ok(hechas.shift());
            } else {
                p.mal(fallo);
            }
        }
        function fallar(e) {
            clearTimeout(plazo);
            fallo = e;
            hechas = [];
            alFallar(e);
            responder();
        }
        function leer() {
            if (leyendo || acabado || fallo || hechas.length >= ADELANTO) {
                return;
            }
            leyendo = true;
            // Only a read counts: while the channel has not asked for more, nothing is waited for.
            plazo = setTimeout(function () {
                if (fallo || acabado) {
                    return;
                }
                lector.cancel().catch(function () {});
                fallar(new Error('no progress in ' + SIN_PROGRESO_MS + ' ms'));
            }, SIN_PROGRESO_MS);
            lector.read().then(function (trozo) {
                clearTimeout(plazo);
                leyendo = false;
                if (fallo) {
                    return;
                }
                if (trozo.done) {
                    terminar();
                } else {
                    anadir(trozo.value);
                }
                responder();
                leer();
            }).catch(function (e) {
                clearTimeout(plazo);
                leyendo = false;
                if (fallo) {
                    return;
                }
                fallar(e);
            });
        }

        // Only a hint of the length, for the memory the program sets aside; an encoded body has
        // another length, so none is given for one.
        var longitud = Number(respuesta.headers.get('Content-Length'));
        var previsto = 0;
        if (!respuesta.headers.get('Content-Encoding') && longitud > 0 && longitud < 0x7fffffff) {
            previsto = ANTES.length + Math.ceil(longitud / 3) * 4 + DESPUES.length;
        }
        leer();
        return {
            previsto: previsto,
            siguiente: function () {
                return new Promise(function (ok, mal) {
                    pedido = { ok: ok, mal: mal };
                    responder();
                    leer();
                });
            },
            // The program dropped the message: nothing more is read or made.
            cancelar: function () {
                clearTimeout(plazo);
                fallo = fallo || new Error('cancelled');
                hechas = [];
                lector.cancel().catch(function () {});
            }
        };
    }

    function paginaActual() {
        enviar(JSON.stringify({ tipo: 'pagina', url: document.location.href }));
    }

    function imprimir() {
        var pdf = urlDelPdf();
        if (!pdf) {
            paginaActual();
            return;
        }
        function sinPdf(e) {
            console.log('[vecinara] pdf:', e);
            paginaActual();
        }
        // A server that never answers is given up like a body that stalls.
        var control = typeof AbortController === 'function' ? new AbortController() : null;
        var espera = setTimeout(function () {
            if (control) {
                control.abort();
            }
        }, SIN_PROGRESO_MS);
        fetch(pdf, control ? { signal: control.signal } : undefined)
            .then(function (respuesta) {
                clearTimeout(espera);
                // An error page, or a sign-in page in the document's place, is not the document
                // to print.
                if (!respuesta.ok) {
                    throw new Error('HTTP ' + respuesta.status);
                }
                if (!esTipoPdf(respuesta.headers.get('Content-Type'))) {
                    throw new Error('not a PDF: ' + respuesta.headers.get('Content-Type'));
                }
                external.JavaScriptChannel.porPartes('vecinaraImprimir',
                    fuenteDelPdf(respuesta, sinPdf));
            })
            .catch(function (e) {
                clearTimeout(espera);
                sinPdf(e);
            });
    }
    imprimir.__vecinara = true;

    function instalar(w) {
        try {
            if (w.print && w.print.__vecinara) {
                return;
            }
            w.print = imprimir;
            w.document.addEventListener('keydown', function (evento) {
                if ((evento.ctrlKey || evento.metaKey) && (evento.key === 'p' || evento.key === 'P')) {
                    evento.preventDefault();
                    imprimir();
                }
            }, true);
        } catch (e) {
            // A frame of another origin cannot be reached.
        }
    }

    function repasarMarcos() {
        for (var i = 0; i < window.frames.length; i++) {
            instalar(window.frames[i]);
        }
    }

    instalar(window);
    repasarMarcos();
    setInterval(repasarMarcos, 1000);
})();
