// SPDX-License-Identifier: MIT
#pragma once

#include "services.h"
#include "vecinara_core_export.h"

#include <QObject>

// Tells when the system reports that the network can be reached again.
class VECINARA_CORE_EXPORT FuenteRed : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void redDisponible();
};

// The real source: Qt's network information, where the system offers a backend for it; without
// one it never reports.
class VECINARA_CORE_EXPORT FuenteRedQt final : public FuenteRed {
    Q_OBJECT

public:
    explicit FuenteRedQt(QObject *parent = nullptr);
};

VECINARA_DECLARE_SERVICE_SLOT(FuenteRed)

namespace Services {
// The network's reachability, made on its first use (the system's backend costs a start that
// never needs it nothing), or the one a test put in place.
VECINARA_CORE_EXPORT FuenteRed *fuenteRed();
} // namespace Services
