// SPDX-License-Identifier: MIT
#pragma once

#include "vecinara_core_export.h"

#include "observable_holder.h"

#include <QMap>

// The count of unread notifications, overall and per community. One per process.
class VECINARA_CORE_EXPORT NotificationCountProvider : public ObservableHolder {
    Q_OBJECT

public:
    // The single instance, created on the first call and kept for the whole run.
    [[nodiscard]] static NotificationCountProvider &instance();

    [[nodiscard]] qint64 total() const { return m_total; }
    [[nodiscard]] const QMap<qint64, qint64> &porComunidad() const { return m_porComunidad; }

private:
    NotificationCountProvider() = default;

    qint64 m_total = 0;
    QMap<qint64, qint64> m_porComunidad;
};
