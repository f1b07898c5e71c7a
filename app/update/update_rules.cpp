// SPDX-License-Identifier: MIT
#include "update_rules.h"

#include "core/build_settings.h"
#include "core/preferences_store.h"
#include "core/services.h"

#include <QHostAddress>
#include <QUrl>

namespace {

qint64 ahora()
{
    // posponer() and pospuesta() both take the time from here, so the stored limit and the
    // comparison follow the same clock.
    const Clock *clock = Services::clock();
    return clock ? clock->now().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}

} // namespace

namespace ReglasActualizacion {

bool pospuesta(PreferencesStore &preferences)
{
    const PrefRead<qint64> until = preferences.integer(PrefKeys::updateSnoozeUntil);
    const qint64 now = ahora();
    // A point no "not now" can have stored (another type, or more than a day ahead, as after
    // the clock was set back) would hide every release, mandatory ones too, for ever.
    if (until.wrongType() || (until.present() && until.value - now > kPosponerMs)) {
        preferences.remove(PrefKeys::updateSnoozeUntil);
        return false;
    }
    // The limit itself is already outside the snooze. A point that has passed stays stored and no
    // longer hides anything.
    return until.present() && now < until.value;
}

bool omitida(PreferencesStore &preferences, const UpdateInfo &info)
{
    // Decided before the preference is read, so a stored skip of this same build cannot hide a
    // mandatory release.
    if (info.mandatory())
        return false;
    const PrefRead<qint64> skipped = preferences.integer(PrefKeys::updateSkippedBuild);
    if (skipped.wrongType()) {
        preferences.remove(PrefKeys::updateSkippedBuild);
        return false;
    }
    // Compared for equality, not order: skipping build 14 hides 14 only, and 15 is offered again.
    return skipped.present() && skipped.value == info.build();
}

bool posponer()
{
    PreferencesStore *prefs = Services::preferences();
    // False also when there is no preferences store, in which case nothing is remembered.
    return prefs && prefs->setInteger(PrefKeys::updateSnoozeUntil, ahora() + kPosponerMs);
}

bool omitir(const UpdateInfo &info)
{
    PreferencesStore *prefs = Services::preferences();
    return prefs && prefs->setInteger(PrefKeys::updateSkippedBuild, info.build());
}

bool direccionLocal(const QUrl &url)
{
    const QString host = url.host(QUrl::FullyDecoded);
    if (host == QLatin1String("localhost"))
        return true;
    QHostAddress direccion;
    if (!direccion.setAddress(host))
        return false;
    if (direccion.protocol() == QAbstractSocket::IPv4Protocol)
        return (direccion.toIPv4Address() >> 24) == 127;
    return direccion == QHostAddress(QHostAddress::LocalHostIPv6);
}

bool manifiestoAdmitido(const QUrl &url, const QByteArray &clave)
{
    // With the test key only loopback addresses pass; with another key the address is not looked
    // at.
    return clave != BuildSettings::testUpdatePublicKey() || direccionLocal(url);
}

} // namespace ReglasActualizacion
