// SPDX-License-Identifier: MIT
// A file input keeps its files when the user cancels its dialog. This Chromium empties the
// input on a cancel and tells the page it changed, so a form would lose the invoice the user had
// attached; here the files it held as its dialog opened are put back and the page is not told.
(function () {
    // The files each input held when its dialog was asked for; those put back just now.
    var previos = new WeakMap();
    var devueltos = new WeakSet();

    function esArchivo(elemento, w) {
        return elemento instanceof w.HTMLInputElement && elemento.type === 'file';
    }

    function instalar(w) {
        try {
            if (w.__vecinaraArchivos) {
                return;
            }
            Object.defineProperty(w, '__vecinaraArchivos', { value: true });
            // A click on the input (also the page's own click() or its label's) opens its
            // dialog: what it holds now is what a cancel keeps.
            w.document.addEventListener('click', function (evento) {
                var input = evento.target;
                if (!esArchivo(input, w)) {
                    return;
                }
                if (input.files && input.files.length > 0) {
                    // A copy: the input's own list may be emptied in place.
                    var copia = new w.DataTransfer();
                    for (var i = 0; i < input.files.length; i++) {
                        copia.items.add(input.files[i]);
                    }
                    previos.set(input, copia.files);
                } else {
                    previos.delete(input);
                }
            }, true);
            // A dialog always gives at least one file, so an input left empty by it was
            // cancelled. Its "input" and "change" come one after the other in one task.
            var alCambiar = function (evento) {
                var input = evento.target;
                if (!esArchivo(input, w)) {
                    return;
                }
                if (devueltos.has(input)) {
                    evento.stopImmediatePropagation();
                    return;
                }
                var antes = previos.get(input);
                if (input.files.length > 0 || !antes || antes.length === 0) {
                    return;
                }
                try {
                    input.files = antes;
                } catch (e) {
                    console.log('[vecinara] archivos:', e);
                    return;
                }
                evento.stopImmediatePropagation();
                devueltos.add(input);
                w.setTimeout(function () { devueltos.delete(input); }, 0);
            };
            w.addEventListener('input', alCambiar, true);
            w.addEventListener('change', alCambiar, true);
        } catch (e) {
            // A frame of another origin cannot be reached.
        }
    }

    function repasarMarcos() {
        for (var i = 0; i < window.frames.length; i++) {
            instalar(window.frames[i]);
        }
    }

    if (window.__vecinaraArchivos) {
        return;
    }
    instalar(window);
    repasarMarcos();
    setInterval(repasarMarcos, 1000);
})();
