// SPDX-License-Identifier: MIT
// Print interception: the page's print function and Control/Command+P send a print message with
// the PDF the page is or holds, or with the page's address. A frame's print prints the frame's
// own document: its PDF, or its page written into a hidden window the program renders; a page
// without a web address (made in memory) is rendered by the program too.
(function () {
    // The browser's own print and window opening, as the document had them before anything
    // replaced them (the page, the window interception, a later run of this script).
    if (!window.__vecinaraNativos) {
        try {
            Object.defineProperty(window, '__vecinaraNativos', {
                value: Object.freeze({ imprimir: window.print, abrir: window.open })
            });
        } catch (e) {
            console.log('[vecinara] imprimir:', e);
        }
    }
    var nativos = window.__vecinaraNativos || { imprimir: null, abrir: null };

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

    function paginaDe(url) {
        enviar(JSON.stringify({ tipo: 'pagina', url: url }));
    }

    function esWeb(url) {
        return /^https?:/i.test(String(url || ''));
    }

    // Sends the PDF at `pdf` (the page's own address, a frame's, or the document it holds);
    // when it cannot be read, the page message for `direccion` instead.
    function imprimirPdf(pdf, direccion) {
        function sinPdf(e) {
            console.log('[vecinara] pdf:', e);
            paginaDe(direccion);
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

    // The document as it stands, to be written into a window of its own: its markup with what
    // scripts gave it since (values typed or chosen, drawings), with no scripts to run again,
    // and with its base address first, so its styles and pictures load as they did.
    function serializar(doc) {
        var raiz = doc.documentElement;
        var copia = raiz.cloneNode(true);
        var vivos = raiz.querySelectorAll('input, textarea, select, canvas');
        var copias = copia.querySelectorAll('input, textarea, select, canvas');
        for (var i = 0; i < vivos.length && i < copias.length; i++) {
            var vivo = vivos[i];
            var otro = copias[i];
            var nombre = vivo.tagName.toLowerCase();
            try {
                if (nombre === 'canvas') {
                    var imagen = doc.createElement('img');
                    imagen.src = vivo.toDataURL();
                    for (var a = 0; a < vivo.attributes.length; a++) {
                        imagen.setAttribute(vivo.attributes[a].name, vivo.attributes[a].value);
                    }
                    otro.parentNode.replaceChild(imagen, otro);
                } else if (nombre === 'textarea') {
                    otro.textContent = vivo.value;
                } else if (nombre === 'select') {
                    for (var o = 0; o < vivo.options.length && o < otro.options.length; o++) {
                        otro.options[o].toggleAttribute('selected', vivo.options[o].selected);
                    }
                } else if (vivo.type === 'checkbox' || vivo.type === 'radio') {
                    otro.toggleAttribute('checked', vivo.checked);
                } else if (vivo.type !== 'file' && vivo.type !== 'password') {
                    otro.setAttribute('value', vivo.value);
                }
            } catch (e) {
                // A drawing with another site's pictures cannot be read: it stays empty.
            }
        }
        var scripts = copia.querySelectorAll('script');
        for (var s = 0; s < scripts.length; s++) {
            scripts[s].remove();
        }
        var todos = copia.querySelectorAll('*');
        for (var t = 0; t < todos.length; t++) {
            var atributos = todos[t].attributes;
            for (var n = atributos.length - 1; n >= 0; n--) {
                if (/^on/i.test(atributos[n].name)) {
                    todos[t].removeAttribute(atributos[n].name);
                }
            }
        }
        if (esWeb(doc.baseURI)) {
            var cabeza = copia.querySelector('head');
            if (!cabeza) {
                cabeza = doc.createElement('head');
                copia.insertBefore(cabeza, copia.firstChild);
            }
            var base = doc.createElement('base');
            base.setAttribute('href', doc.baseURI);
            cabeza.insertBefore(base, cabeza.firstChild);
        }
        var tipo = doc.doctype ? new XMLSerializer().serializeToString(doc.doctype) : '';
        return tipo + copia.outerHTML;
    }

    // How long a window opened with no address may take to become the program's (and to load
    // what its document names) before its print is asked for anyway.
    var ADOPCION_MS = 5000;

    // A window opened with no address becomes the program's a moment after the page has it;
    // the program then gives it its number. Its print is asked of the program by that number,
    // once it has one and its document has loaded (as the browser prints a document still
    // loading once loaded); a close asked meanwhile is left to the program, after the print.
    function prepararVentana(v) {
        try {
            if (!v || v.__vecinaraPreparada) {
                return v;
            }
            var cerrarNativo = v.close;
            var pendientes = 0;
            var cerrarTras = false;
            var numero = function () {
                try {
                    var n = v.__vecinaraAdoptada;
                    return typeof n === 'number' && v.document.readyState === 'complete' ? n : 0;
                } catch (e) {
                    return 0;
                }
            };
            var pedir = function () {
                var n = numero();
                pendientes--;
                var cerrar = pendientes === 0 && cerrarTras;
                if (n > 0) {
                    enviar(JSON.stringify({ tipo: 'ventana', vista: n, cerrar: cerrar }));
                } else {
                    console.log('[vecinara] imprimir: the window is not the program\'s');
                    paginaDe('about:blank');
                    if (cerrar) {
                        cerrarNativo.call(v);
                    }
                }
            };
            Object.defineProperty(v, '__vecinaraPreparada', { value: true });
            v.print = function () {
                if (v.closed) {
                    return;
                }
                enviar(JSON.stringify({ tipo: 'inicio' }));
                pendientes++;
                var inicio = Date.now();
                (function mirar() {
                    if (numero() > 0 || v.closed || Date.now() - inicio > ADOPCION_MS) {
                        pedir();
                    } else {
                        setTimeout(mirar, 20);
                    }
                })();
            };
            v.close = function () {
                if (pendientes > 0) {
                    cerrarTras = true;
                    return;
                }
                cerrarNativo.call(v);
            };
        } catch (e) {
            console.log('[vecinara] imprimir:', e);
        }
        return v;
    }

    // The page's windows with no address are made ready for a print asked at once.
    if (!(window.open && window.open.__vecinaraEscribible)) {
        var abrirPrevio = window.open;
        var abrirEscribible = function (url) {
            var v = abrirPrevio.apply(window, arguments);
            if (!url || String(url) === 'about:blank') {
                prepararVentana(v);
            }
            return v;
        };
        abrirEscribible.__vecinaraEscribible = true;
        // The link interception's mark stays: it does not wrap the opening a second time.
        if (abrirPrevio && abrirPrevio.__vecinara) {
            abrirEscribible.__vecinara = true;
        }
        window.open = abrirEscribible;
    }

    // Longest wait for a written document's styles and pictures before it is printed anyway.
    var CARGA_MS = 10000;

    // Prints a frame's page: written into a hidden window of the page's own, whose print the
    // program renders as the engine lays it out. The window closes once printed (the program
    // keeps it until its document is rendered).
    function imprimirDocumento(doc) {
        var direccion = doc.location ? doc.location.href : '';
        var html;
        var ventana = null;
        try {
            html = serializar(doc);
            ventana = nativos.abrir ? nativos.abrir.call(window, '', '_blank') : null;
            if (!ventana) {
                throw new Error('no window');
            }
        } catch (e) {
            console.log('[vecinara] imprimir:', e);
            paginaDe(direccion);
            return;
        }
        // The window is written once it is the program's (what is written before may be lost
        // as the program takes it), then asked for by its number once its document has loaded
        // what it names; the program closes it once printed.
        var inicio = Date.now();
        var escrita = false;
        (function seguir() {
            var numero = 0;
            try {
                if (ventana.closed) {
                    // A window the program did not take (the page holds too many).
                    paginaDe(direccion);
                    return;
                }
                numero = typeof ventana.__vecinaraAdoptada === 'number'
                    ? ventana.__vecinaraAdoptada : 0;
                if (numero > 0 && !escrita) {
                    escrita = true;
                    ventana.document.open();
                    ventana.document.write(html);
                    ventana.document.close();
                }
                if (numero > 0 && ventana.document.readyState === 'complete') {
                    enviar(JSON.stringify({ tipo: 'ventana', vista: numero, cerrar: true }));
                    return;
                }
            } catch (e) {
                console.log('[vecinara] imprimir:', e);
                paginaDe(direccion);
                return;
            }
            if (Date.now() - inicio > CARGA_MS) {
                console.log('[vecinara] imprimir: the window was not ready in time');
                if (numero > 0) {
                    enviar(JSON.stringify({ tipo: 'ventana', vista: numero, cerrar: true }));
                } else {
                    paginaDe(direccion);
                    ventana.close();
                }
                return;
            }
            setTimeout(seguir, 20);
        })();
    }

    // Prints what `w` shows: the top page (its PDF, its address, or the page itself when it has
    // no web address), or a frame's document.
    function imprimirEn(w) {
        if (w === window) {
            var pdf = urlDelPdf();
            if (!pdf && !esWeb(document.location.href) && nativos.imprimir) {
                // A page made in memory: the program renders it, as the engine draws it.
                nativos.imprimir.call(window);
                return;
            }
            enviar(JSON.stringify({ tipo: 'inicio' }));
            if (pdf) {
                imprimirPdf(pdf, document.location.href);
            } else {
                paginaDe(document.location.href);
            }
            return;
        }
        enviar(JSON.stringify({ tipo: 'inicio' }));
        var doc = w.document;
        if (esTipoPdf(doc.contentType)) {
            imprimirPdf(w.location.href, w.location.href);
        } else {
            imprimirDocumento(doc);
        }
    }

    function imprimir() {
        imprimirEn(window);
    }
    imprimir.__vecinara = true;

    function alCargarMarco(evento) {
        var el = evento.target;
        if (el && (el.tagName === 'IFRAME' || el.tagName === 'FRAME')) {
            try {
                instalar(el.contentWindow);
            } catch (e) {
                // A frame of another origin cannot be reached.
            }
        }
    }

    function instalar(w) {
        try {
            if (w.print && w.print.__vecinara) {
                return;
            }
            var propia = imprimir;
            if (w !== window) {
                propia = function () {
                    imprimirEn(w);
                };
                propia.__vecinara = true;
            }
            w.print = propia;
            w.document.addEventListener('keydown', function (evento) {
                if ((evento.ctrlKey || evento.metaKey) && (evento.key === 'p' || evento.key === 'P')) {
                    evento.preventDefault();
                    imprimir();
                }
            }, true);
            // A frame's print function is in place before the page's own load handler, which
            // often prints the frame it has just filled.
            w.document.addEventListener('load', alCargarMarco, true);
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
