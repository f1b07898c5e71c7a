// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonObject>

// A record of the platform as its API hands it over. The desktop program shows the platform's
// own pages, so it keeps records whole instead of mirroring their fields.
struct RegistroPlataforma {
    QJsonObject datos;
};
