// SPDX-License-Identifier: MIT
// How the requests of the program's menu items appear in QML.
#pragma once

#include "programa/acciones_programa.h"

#include <QQmlEngine>

struct AccionesProgramaForeign {
    Q_GADGET
    QML_FOREIGN(AccionesPrograma)
    QML_NAMED_ELEMENT(AccionesPrograma)
    QML_SINGLETON

public:
    static AccionesPrograma *create(QQmlEngine *, QJSEngine *) { return new AccionesPrograma; }
};
