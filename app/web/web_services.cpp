// SPDX-License-Identifier: MIT
#include "web_services.h"

#include "core/services.h"
#include "web/dialogs/servicio_notificaciones.h"
#include "web/popup/pre_autenticacion.h"
#include "web/printing/print_service.h"

// Builds a table of named installers for the browser's services and hands it to registerEach
// together with the output stream. The print service and the notifications are given as factories;
// the other two entries call install functions of their own.
void instalarDescargas();

namespace Services {

void registerWebServices(QTextStream &out)
{
    registerEach(
        {
            { "print_service", [] { provide<PrintService>([] { return makePrintService(); }); } },
            { "editor_sign_in", [] { instalarPreAutenticador(); } },
            { "notifications",
              [] {
                  provide<ServicioNotificaciones>(
                      [] { return std::make_unique<NotificacionesDBus>(); });
              } },
            { "downloads", [] { instalarDescargas(); } },
        },
        out);
}

} // namespace Services
