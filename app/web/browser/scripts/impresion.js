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
    var ANTES = '{"tipo":"pdf","datos":"';
    var DESPUES = '"}';
    var MAXIMO_PREVISTO = 256 * 1024 * 1024;

    // The PDF message, as JSON.stringify({tipo: 'pdf', datos: <standard Base64>}) would write
    // it (Base64 needs no escaping), built as bytes while the document arrives: the encoding
    // keeps pace with the download instead of following it, and the text is read from the
    // bytes in one go, with no copy of the document as a whole or as a text of one character
    // per byte. The browser's own encoders would need the bytes as a Blob, whose copy lives in
    // the program's process until the page lets it go.
    function MensajePdf(esperados) {
        var letras = new Uint8Array(64);
        for (var k = 0; k < 64; k++) {
            letras[k] = ALFABETO.charCodeAt(k);
        }
        var salida = new Uint8Array(ANTES.length + Math.ceil(esperados / 3) * 4 + DESPUES.length);
        var j = 0;
        // Bytes of an unfinished group of three, carried to the next part.
        var resto = [];

        function reservar(n) {
            if (j + n <= salida.length) {
                return;
            }
            var mayor = new Uint8Array(Math.max(salida.length * 2, j + n));
            mayor.set(salida.subarray(0, j));
            salida = mayor;
        }
        function escribirTexto(texto) {
            reservar(texto.length);
            for (var k = 0; k < texto.length; k++) {
                salida[j++] = texto.charCodeAt(k);
            }
        }
        function grupo(a, b, c) {
            var g = (a << 16) | (b << 8) | c;
            salida[j++] = letras[g >> 18];
            salida[j++] = letras[(g >> 12) & 63];
            salida[j++] = letras[(g >> 6) & 63];
            salida[j++] = letras[g & 63];
        }

        escribirTexto(ANTES);
        this.anadir = function (bytes) {
            var n = bytes.length;
            var i = 0;
            reservar(Math.ceil((n + resto.length) / 3) * 4);
            while (resto.length > 0 && resto.length < 3 && i < n) {
                resto.push(bytes[i++]);
            }
            if (resto.length === 3) {
                grupo(resto[0], resto[1], resto[2]);
                resto = [];
            }
            for (; i + 2 < n; i += 3) {
                grupo(bytes[i], bytes[i + 1], bytes[i + 2]);
            }
            for (; i < n; i++) {
                resto.push(bytes[i]);
            }
        };
        this.texto = function () {
            reservar(4 + DESPUES.length);
            if (resto.length > 0) {
                var dos = resto.length > 1;
                var g = (resto[0] << 16) | (dos ? resto[1] << 8 : 0);
                salida[j++] = letras[g >> 18];
                salida[j++] = letras[(g >> 12) & 63];
                salida[j++] = dos ? letras[(g >> 6) & 63] : 61; // '='
                salida[j++] = 61;
                resto = [];
            }
            escribirTexto(DESPUES);
            return new TextDecoder().decode(salida.subarray(0, j));
        };
    }

    // The response's body read as it arrives into a PDF message.
    function leerMensaje(respuesta) {
        // Only a hint for the first buffer (an encoded body has another length), and one that a
        // wrong header cannot make huge.
        var longitud = Number(respuesta.headers.get('Content-Length'));
        var mensaje = new MensajePdf(longitud > 0 && longitud <= MAXIMO_PREVISTO ? longitud : 0);
        var lector = respuesta.body.getReader();
        function siguiente(parte) {
            if (parte.done) {
                return mensaje.texto();
            }
            mensaje.anadir(parte.value);
            return lector.read().then(siguiente);
        }
        return lector.read().then(siguiente);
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
                return leerMensaje(respuesta);
            })
            .then(enviar)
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
