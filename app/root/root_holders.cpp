// SPDX-License-Identifier: MIT
#include "root_holders.h"

#include "holder_registry.h"
#include "i18n/traducciones_provider.h"
#include "my_app.h"
#include "providers/auth_provider.h"
#include "providers/banco_provider.h"
#include "providers/comunidad_provider.h"
#include "providers/cuotas_provider.h"
#include "providers/edificio_provider.h"
#include "providers/financial_provider.h"
#include "providers/notification_count_provider.h"
#include "providers/propietario_provider.h"
#include "theme/theme_provider.h"

void registrarHolders(HolderRegistry &holders, MyApp &app)
{
    // No screen of the desktop program looks up the session and data holders, so they (and
    // the API client they take) stay uncreated in a normal run.
    holders.registrar<AuthProvider>([] { return new AuthProvider(); });
    holders.registrar<ComunidadProvider>([] { return new ComunidadProvider(); });
    holders.registrar<EdificioProvider>([] { return new EdificioProvider(); });
    holders.registrar<FinancialProvider>([] { return new FinancialProvider(); });
    holders.registrar<BancoProvider>([] { return new BancoProvider(); });
    holders.registrar<PropietarioProvider>([] { return new PropietarioProvider(); });
    holders.registrar<TraduccionesProvider>([&app] { return new TraduccionesProvider(app.idiomaInicial()); });
    holders.registrar<ThemeProvider>([] { return new ThemeProvider(); });
    holders.registrar<CuotasProvider>([] { return new CuotasProvider(); });
    // The class's shared instance: handed out, never disposed by the root.
    holders.registrar<NotificationCountProvider>(
        [] { return &NotificationCountProvider::instance(); }, false);
}
