// SPDX-License-Identifier: MIT
// The downloads wired to the browser component: whatever profile it makes, its downloads come
// to the one list of the process.
#include "core/services.h"
#include "web/browser/browser_component.h"
#include "web/downloads/descargas.h"
#include "web/downloads/escritorio_archivos.h"

#include <stdexcept>

void instalarDescargas()
{
    Services::provide<EscritorioArchivos>([] { return Services::makeEscritorioArchivos(); });
    BrowserComponent *componente = BrowserComponent::instance();
    Descargas *descargas = Descargas::instance();
    if (!componente || !descargas)
        throw std::runtime_error("no application object");
    QObject::connect(componente, &BrowserComponent::perfilChanged, descargas,
        [componente, descargas] { descargas->instalar(componente->profile()); });
    descargas->instalar(componente->profile());
}
