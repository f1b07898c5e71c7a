// SPDX-License-Identifier: MIT
// What the views show of a page's site.
#pragma once

#include "web/politica/sitio_ajeno.h"

#include <QQmlEngine>

struct SitioAjenoForeign {
    Q_GADGET
    QML_FOREIGN(SitioAjeno)
    QML_NAMED_ELEMENT(SitioAjeno)
};
