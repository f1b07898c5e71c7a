// SPDX-License-Identifier: MIT
// The sheet a document is rendered on for printing, A4, unless the document names its own: this
// rule comes first, so a page size of the document's own print styles wins over it.
(function () {
    try {
        if (document.getElementById('__vecinaraPapel')) {
            return;
        }
        var estilo = document.createElement('style');
        estilo.id = '__vecinaraPapel';
        estilo.textContent = '@page { size: A4 }';
        var cabeza = document.head || document.documentElement;
        if (cabeza) {
            cabeza.insertBefore(estilo, cabeza.firstChild);
        }
    } catch (e) {
        console.log('[vecinara] papel:', e);
    }
})();
