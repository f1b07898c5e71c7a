// SPDX-License-Identifier: MIT
// A file input keeps its files when the user cancels its dialog. This Chromium empties the
// input on a cancel and tells the page it changed, so a form would lose the invoice the user had
// attached; here the files it held as its dialog opened are put back and the page is not told.
// Only the browser's own change after a dialog the program opened is such a cancel: a page that
// empties its input itself ("remove file") and says so gets what it asked for.
(function () {
    // The files each input held when its dialog was asked for; those put back just now.
    var previos = new WeakMap();
    var devueltos = new WeakSet();
    // File dialogs the program opened for this page and whose answer has not come yet; the
    // program tells of each as it takes the request.
    var abiertos = 0;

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
            // A dialog always gives at least one file, so an input it left empty was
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
                // Events a script made, and changes no dialog of the program explains, are the
                // page's own.
                if (!evento.isTrusted || abiertos === 0) {
                    return;
                }
                var antes = previos.get(input);
                if (input.files.length > 0 || !antes || antes.length === 0) {
                    // The dialog's answer ends with its "change".
                    if (evento.type === 'change') {
                        abiertos--;
                    }
                    return;
                }
                // Put back now; the "change" that follows is stopped below.
                abiertos--;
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
    try {
        Object.defineProperty(window, '__vecinaraDialogoArchivos', {
            value: function () { abiertos++; }
        });
    } catch (e) {
        console.log('[vecinara] archivos:', e);
    }
    instalar(window);
    repasarMarcos();
    setInterval(repasarMarcos, 1000);
})();
