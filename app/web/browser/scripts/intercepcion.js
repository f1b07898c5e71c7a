// SPDX-License-Identifier: MIT
// Links, window openings and frames that leave the page go to the program's pop-up window.
(function () {
    // Only the platform's own pages open the pop-up window; filled in by the program (empty:
    // every page).
    var origen = String("__VECINARA_ORIGEN__");
    if (origen && document.location.origin !== origen) {
        return;
    }
    // Installed already in this document (at its creation): only a window opening the page
    // has replaced since is taken over again, below.
    var instalada = window.__vecinaraVentana === true;
    window.__vecinaraVentana = true;

    // The platform's own domain, filled in by the program.
    var dominio = String("__VECINARA_DOMINIO__").toLowerCase();

    function esWeb(url) {
        try {
            var protocolo = new URL(url).protocol;
            return protocolo === 'http:' || protocolo === 'https:';
        } catch (e) {
            return false;
        }
    }

    // Whether a window opening names the page itself or one of its frames: it loads there, as
    // the page asked, and never in the pop-up window.
    function destinoPropio(destino) {
        if (destino === undefined || destino === null) {
            return false;
        }
        var nombre = String(destino);
        var minusculas = nombre.toLowerCase();
        if (minusculas === '_self' || minusculas === '_top' || minusculas === '_parent') {
            return true;
        }
        if (nombre === '' || minusculas === '_blank') {
            return false;
        }
        var marcos = document.querySelectorAll('iframe, frame');
        for (var i = 0; i < marcos.length; i++) {
            if (marcos[i].name === nombre) {
                return true;
            }
        }
        return false;
    }

    function abrir(url) {
        try {
            external.JavaScriptChannel('vecinaraVentana', url);
        } catch (e) {
            console.log('[vecinara] ventana:', e);
        }
    }

    function absoluta(url) {
        try {
            return new URL(url, document.location.href).href;
        } catch (e) {
            return '';
        }
    }

    function iframeFuera(url) {
        var abs = absoluta(url);
        if (!abs) {
            return false;
        }
        var destino = new URL(abs);
        if (destino.protocol !== 'http:' && destino.protocol !== 'https:') {
            return false;
        }
        var host = destino.hostname.toLowerCase();
        if (host === document.location.hostname.toLowerCase()) {
            return false;
        }
        if (dominio && (host === dominio || host.endsWith('.' + dominio))) {
            return true;
        }
        return destino.pathname.indexOf('/auth/token') === 0;
    }

    // The page's window opening is taken over; the one it had is kept for what stays in the
    // page. A page that sets its own while it loads is taken over again at its load end.
    if (!(window.open && window.open.__vecinara)) {
        var abrirOriginal = window.open;
        var abrirPropio = function (url, destino) {
            if (!url || destinoPropio(destino) || !esWeb(absoluta(url))) {
                return abrirOriginal.apply(window, arguments);
            }
            abrir(absoluta(url));
            var nada = function () {};
            return { closed: false, focus: nada, blur: nada, close: nada, postMessage: nada };
        };
        abrirPropio.__vecinara = true;
        window.open = abrirPropio;
    }
    if (instalada) {
        return;
    }

    document.addEventListener('click', function (evento) {
        var objetivo = evento.target;
        if (!objetivo || typeof objetivo.closest !== 'function') {
            return;
        }
        var enlace = objetivo.closest('a[href]');
        if (!enlace) {
            return;
        }
        var href = enlace.getAttribute('href');
        if (!href || href.charAt(0) === '#') {
            return;
        }
        if (/^(mailto|tel|javascript):/i.test(href)) {
            return;
        }
        var abs = absoluta(href);
        // Only web addresses go to the pop-up window: the browser deals with the others (mail
        // and phone reach the desktop, a blob or data document stays in the page).
        if (!esWeb(abs)) {
            return;
        }
        var hostDestino = '';
        try {
            hostDestino = new URL(abs).hostname;
        } catch (e) {
            hostDestino = '';
        }
        // What the page offers for download is the browser's to save, not a page to open,
        // wherever the file lies.
        if (enlace.hasAttribute('download')) {
            return;
        }
        var sale = enlace.target === '_blank' || hostDestino !== document.location.hostname;
        if (!sale) {
            return;
        }
        evento.preventDefault();
        evento.stopPropagation();
        abrir(abs);
    }, true);

    function cerrarModal(iframe) {
        setTimeout(function () {
            try {
                if (typeof window.cerrarEditor === 'function') {
                    window.cerrarEditor();
                    return;
                }
                var dialogo = iframe.closest('[role="dialog"]');
                if (dialogo) {
                    dialogo.classList.add('hidden');
                }
            } catch (e) {
                console.log('[vecinara] modal:', e);
            }
        }, 0);
    }

    var tipoMarco = window.HTMLIFrameElement && HTMLIFrameElement.prototype;
    if (tipoMarco) {
        var descriptor = Object.getOwnPropertyDescriptor(tipoMarco, 'src');
        if (descriptor && descriptor.set) {
            Object.defineProperty(tipoMarco, 'src', {
                configurable: true,
                enumerable: descriptor.enumerable,
                get: descriptor.get,
                set: function (valor) {
                    if (iframeFuera(valor)) {
                        abrir(absoluta(valor));
                        cerrarModal(this);
                        return;
                    }
                    descriptor.set.call(this, valor);
                }
            });
        }

        var setAttributeOriginal = tipoMarco.setAttribute;
        tipoMarco.setAttribute = function (nombre, valor) {
            if (String(nombre).toLowerCase() === 'src' && iframeFuera(valor)) {
                abrir(absoluta(valor));
                cerrarModal(this);
                return;
            }
            return setAttributeOriginal.apply(this, arguments);
        };
    }
})();
