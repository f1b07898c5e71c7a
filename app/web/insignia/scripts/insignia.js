// SPDX-License-Identifier: MIT
// The web's badge of an installed application, navigator.setAppBadge(n) and
// navigator.clearAppBadge(): sent to the program, which shows it on its icon. The browser offers
// no badge of its own. Runs at document creation, before the page's scripts.
(function () {
    if (window.__vecinaraInsignia) {
        return;
    }
    window.__vecinaraInsignia = true;

    var MAXIMO = 9007199254740991; // the largest whole number a page can write exactly

    function enviar(texto) {
        try {
            external.JavaScriptChannel('vecinaraInsignia', texto);
        } catch (e) {
            console.log('[vecinara] insignia:', e);
        }
    }

    // As the standard reads its argument: none is a mark, otherwise a whole number from 0 on
    // (0 clears); anything else is refused with a TypeError.
    function setAppBadge(contenido) {
        if (contenido === undefined) {
            enviar('marca');
            return Promise.resolve();
        }
        var n = Number(contenido);
        if (!isFinite(n) || n < 0 || n > MAXIMO) {
            return Promise.reject(new TypeError('The badge must be a whole number from 0 on.'));
        }
        enviar(String(Math.floor(n)));
        return Promise.resolve();
    }

    function clearAppBadge() {
        enviar('0');
        return Promise.resolve();
    }

    var destino = window.Navigator ? Navigator.prototype : navigator;
    Object.defineProperty(destino, 'setAppBadge',
        { value: setAppBadge, configurable: true, writable: true });
    Object.defineProperty(destino, 'clearAppBadge',
        { value: clearAppBadge, configurable: true, writable: true });
})();
