// SPDX-License-Identifier: MIT
#include "fuente_red.h"

#include <QNetworkInformation>

// Turns Qt's reachability changes into redDisponible and offers the source through a service slot.
// Without a backend nothing is connected, so the signal never comes. It follows changes only: a
// network that is already up when the object is made is not announced.
FuenteRedQt::FuenteRedQt(QObject *parent)
    : FuenteRed(parent)
{
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    QNetworkInformation *info = QNetworkInformation::instance();
    connect(info, &QNetworkInformation::reachabilityChanged, this,
        [this](QNetworkInformation::Reachability alcance) {
            // A local network is enough: the platform may well be on it.
            if (alcance != QNetworkInformation::Reachability::Disconnected
                && alcance != QNetworkInformation::Reachability::Unknown)
                Q_EMIT redDisponible();
        });
}

VECINARA_SERVICE_SLOT(FuenteRed)

namespace Services {

FuenteRed *fuenteRed()
{
    provide<FuenteRed>([] { return std::make_unique<FuenteRedQt>(); });
    return Slot<FuenteRed>::get();
}

} // namespace Services
