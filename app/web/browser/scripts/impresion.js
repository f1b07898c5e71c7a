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

    // Standard Base64 of the bytes, encoded in slices whose length is a multiple of three, so
    // the slices' texts joined are the text of the whole. The bytes stay in the page: a Blob (as
    // FileReader needs) would hold a copy of the document in the program's own process.
    function base64(datos) {
        var bytes = new Uint8Array(datos);
        var trozo = 3 * 8192;
        var partes = [];
        for (var i = 0; i < bytes.length; i += trozo) {
            partes.push(btoa(String.fromCharCode.apply(null, bytes.subarray(i, i + trozo))));
        }
        return partes.join('');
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
