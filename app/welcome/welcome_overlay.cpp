// SPDX-License-Identifier: MIT
#include "welcome_overlay.h"

#include "core/services.h"

bool WelcomeOverlay::pendiente()
{
    PreferencesStore *prefs = Services::preferences();
    if (!prefs)
        return true;
    const PrefRead<bool> shown = prefs->flag(PrefKeys::welcomeShown);
    return !(shown.present() && shown.value);
}

bool WelcomeOverlay::marcarVista()
{
    PreferencesStore *prefs = Services::preferences();
    return prefs && prefs->setFlag(PrefKeys::welcomeShown, true);
}
