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

    function urlDelPdf() {
        try {
            if (document.contentType === 'application/pdf'
                || new URL(document.location.href).protocol === 'blob:') {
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

    // Standard Base64 of the bytes, written as bytes and read back as text in one go. The
    // browser's own encoders would need the bytes as a Blob, whose copy lives in the program's
    // process until the page lets it go, or as a text of one character per byte, which is three
    // times slower.
    function base64(datos) {
        var bytes = new Uint8Array(datos);
        var n = bytes.length;
        var letras = new Uint8Array(64);
        for (var k = 0; k < 64; k++) {
            letras[k] = ALFABETO.charCodeAt(k);
        }
        var salida = new Uint8Array(Math.ceil(n / 3) * 4);
        var i = 0;
        var j = 0;
        for (; i + 2 < n; i += 3) {
            var grupo = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
            salida[j++] = letras[grupo >> 18];
            salida[j++] = letras[(grupo >> 12) & 63];
            salida[j++] = letras[(grupo >> 6) & 63];
            salida[j++] = letras[grupo & 63];
        }
        if (i < n) {
            var dos = i + 1 < n;
            var resto = (bytes[i] << 16) | (dos ? bytes[i + 1] << 8 : 0);
            salida[j++] = letras[resto >> 18];
            salida[j++] = letras[(resto >> 12) & 63];
            salida[j++] = dos ? letras[(resto >> 6) & 63] : 61; // '='
            salida[j++] = 61;
        }
        return new TextDecoder().decode(salida);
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
        fetch(pdf)
            .then(function (respuesta) {
                // An error page is not the document to print.
                if (!respuesta.ok) {
                    throw new Error('HTTP ' + respuesta.status);
                }
                return respuesta.arrayBuffer();
            })
            .then(base64)
            .then(function (datos) {
                enviar(JSON.stringify({ tipo: 'pdf', datos: datos }));
            })
            .catch(function (e) {
                console.log('[vecinara] pdf:', e);
                paginaActual();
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
