// SPDX-License-Identifier: MIT
#pragma once

#include "vecinara_core_export.h"

#include "observable_holder.h"

// The fees of the current community. It keeps no state of its own; creating it readies the
// API client it will fetch through.
class VECINARA_CORE_EXPORT CuotasProvider : public ObservableHolder {
    Q_OBJECT

public:
    explicit CuotasProvider(QObject *parent = nullptr);
};
