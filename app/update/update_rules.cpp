// SPDX-License-Identifier: MIT
#include "update_rules.h"

#include "core/preferences_store.h"
#include "core/services.h"

#include <stdexcept>

namespace {

qint64 ahora()
{
    const Clock *clock = Services::clock();
    return clock ? clock->now().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}

} // namespace

namespace ReglasActualizacion {

bool pospuesta(const PreferencesStore &preferences)
{
    const PrefRead<qint64> until = preferences.integer(PrefKeys::updateSnoozeUntil);
    if (until.wrongType())
        throw std::runtime_error("update_snooze_until is not an integer");
    return until.present() && ahora() < until.value;
}

bool omitida(const PreferencesStore &preferences, const UpdateInfo &info)
{
    if (info.mandatory())
        return false;
    const PrefRead<qint64> skipped = preferences.integer(PrefKeys::updateSkippedBuild);
    if (skipped.wrongType())
        throw std::runtime_error("update_skipped_build is not an integer");
    return skipped.present() && skipped.value == info.build();
}

bool posponer()
{
    PreferencesStore *prefs = Services::preferences();
    return prefs && prefs->setInteger(PrefKeys::updateSnoozeUntil, ahora() + kPosponerMs);
}

bool omitir(const UpdateInfo &info)
{
    PreferencesStore *prefs = Services::preferences();
    return prefs && prefs->setInteger(PrefKeys::updateSkippedBuild, info.build());
}

} // namespace ReglasActualizacion
