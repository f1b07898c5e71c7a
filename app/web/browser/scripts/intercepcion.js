// SPDX-License-Identifier: MIT
// Links, window openings and frames that leave the page go to the program's pop-up window.
(function () {
    if (window.__vecinaraVentana) {
        return;
    }
    window.__vecinaraVentana = true;

    // The platform's own domain, filled in by the program.
    var dominio = String("__VECINARA_DOMINIO__").toLowerCase();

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
        var hostDestino = '';
        try {
            hostDestino = new URL(abs).hostname;
        } catch (e) {
            hostDestino = '';
        }
        // What the page offers for download (its own files, or data its script made) is the
        // browser's to save, not a page to open.
        if (enlace.hasAttribute('download')
            && (/^(blob|data):/i.test(abs) || hostDestino === document.location.hostname)) {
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

    var abrirOriginal = window.open;
    window.open = function (url) {
        if (!url) {
            return abrirOriginal.apply(window, arguments);
        }
        abrir(absoluta(url));
        var nada = function () {};
        return { closed: false, focus: nada, blur: nada, close: nada, postMessage: nada };
    };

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
