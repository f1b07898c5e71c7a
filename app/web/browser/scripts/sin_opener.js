// SPDX-License-Identifier: MIT
// A pop-up's page may not reach the page that opened it (a platform page whose form opened the
// pop-up): the opener is let go before the page's own scripts run.
(function () {
    try {
        if (window.opener !== null) {
            window.opener = null;
        }
    } catch (e) {
        console.log('[vecinara] opener:', e);
    }
})();
