// SPDX-License-Identifier: MIT
#include "root_holders.h"

#include "holder_registry.h"
#include "i18n/traducciones_provider.h"
#include "my_app.h"
#include "theme/theme_provider.h"

void registrarHolders(HolderRegistry &holders, MyApp &app)
{
    // Session and data holders join here in their order (session first); no screen of the
    // desktop program looks them up, so they stay uncreated in a normal run.
    holders.registrar<TraduccionesProvider>([&app] { return new TraduccionesProvider(app.idiomaInicial()); });
    holders.registrar<ThemeProvider>([] { return new ThemeProvider(); });
}
