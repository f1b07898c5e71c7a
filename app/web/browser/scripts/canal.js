// SPDX-License-Identifier: MIT
// Page channel: external.JavaScriptChannel(name, message) forwards to the program over the web
// channel. Runs at document creation; calls made before the channel is connected are queued.
(function () {
    /*QWEBCHANNEL*/

    var canal = null;
    var cola = [];

    function JavaScriptChannel(nombre, mensaje) {
        var n = String(nombre);
        var m = String(mensaje);
        if (canal) {
            canal.recibir(n, m);
        } else {
            cola.push([n, m]);
        }
    }

    try {
        Object.defineProperty(window.external, 'JavaScriptChannel', {
            value: JavaScriptChannel,
            configurable: true,
            writable: true
        });
    } catch (e) {
        console.log('[vecinara] canal: ' + e);
        return;
    }

    if (typeof qt === 'undefined' || !qt.webChannelTransport) {
        return;
    }
    new QWebChannel(qt.webChannelTransport, function (channel) {
        canal = channel.objects.vecinaraCanal;
        if (!canal) {
            cola = [];
            return;
        }
        var pendientes = cola;
        cola = [];
        for (var i = 0; i < pendientes.length; i++) {
            canal.recibir(pendientes[i][0], pendientes[i][1]);
        }
    });
})();
