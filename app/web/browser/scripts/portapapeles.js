// SPDX-License-Identifier: MIT
// Clipboard: the page's own writeText, falling back to a hidden text field and the copy command.
(function () {
    // Installed at the document's creation; at its load end again only where the page has put a
    // writing function of its own in place meanwhile, which then becomes the one tried first.
    if (navigator.clipboard && navigator.clipboard.writeText
        && navigator.clipboard.writeText.__vecinara) {
        return;
    }
    window.__vecinaraClipboard = true;

    function legacyCopy(text) {
        // Where the keyboard was: selecting the hidden field takes it away.
        var enfocado = document.activeElement;
        var area = document.createElement('textarea');
        area.value = text;
        area.setAttribute('readonly', '');
        area.style.position = 'fixed';
        area.style.top = '-9999px';
        area.style.opacity = '0';
        document.body.appendChild(area);

        var seleccion = document.getSelection();
        var rango = seleccion && seleccion.rangeCount > 0 ? seleccion.getRangeAt(0) : null;

        area.select();
        var resultado;
        try {
            resultado = document.execCommand('copy');
        } catch (e) {
            resultado = false;
        }

        document.body.removeChild(area);
        if (enfocado && enfocado !== area && enfocado !== document.body
            && typeof enfocado.focus === 'function') {
            enfocado.focus({ preventScroll: true });
        }
        if (rango) {
            seleccion.removeAllRanges();
            seleccion.addRange(rango);
        }
        return resultado;
    }

    function conFallback(text) {
        return new Promise(function (resolve, reject) {
            if (legacyCopy(text)) {
                resolve();
            } else {
                reject(new Error('No se ha podido copiar'));
            }
        });
    }

    var portapapeles = navigator.clipboard;
    var nativo = portapapeles && portapapeles.writeText
        ? portapapeles.writeText.bind(portapapeles)
        : null;

    function writeText(text) {
        if (!nativo) {
            return conFallback(text);
        }
        return nativo(text).catch(function () {
            return conFallback(text);
        });
    }

    writeText.__vecinara = true;

    try {
        if (navigator.clipboard) {
            Object.defineProperty(navigator.clipboard, 'writeText', {
                value: writeText,
                configurable: true,
                writable: true
            });
        } else {
            Object.defineProperty(navigator, 'clipboard', {
                value: { writeText: writeText },
                configurable: true
            });
        }
    } catch (e) {
        console.log('[vecinara] portapapeles: ' + e);
    }
})();
