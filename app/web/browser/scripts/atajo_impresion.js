// SPDX-License-Identifier: MIT
// Control+P caught by the view before any document sees it (a PDF viewer keeps its keys from
// the page): the page's intercepted print function, or, where the print script could not take
// over the page, a page message for the current address.
(function () {
    try {
        if (window.print && window.print.__vecinara) {
            window.print();
            return;
        }
    } catch (e) {
        console.log('[vecinara] imprimir:', e);
    }
    try {
        external.JavaScriptChannel('vecinaraImprimir',
            JSON.stringify({ tipo: 'pagina', url: document.location.href }));
    } catch (e) {
        console.log('[vecinara] imprimir:', e);
    }
})();
