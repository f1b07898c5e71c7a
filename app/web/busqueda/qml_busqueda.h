// SPDX-License-Identifier: MIT
// How the find bar's state appears in QML.
#pragma once

#include "web/busqueda/busqueda_pagina.h"

#include <QQmlEngine>

struct BusquedaPaginaForeign {
    Q_GADGET
    QML_FOREIGN(BusquedaPagina)
    QML_NAMED_ELEMENT(BusquedaPagina)
};
