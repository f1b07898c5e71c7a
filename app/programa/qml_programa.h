// SPDX-License-Identifier: MIT
// How the requests of the program's menu items appear in QML.
#pragma once

#include "programa/acciones_programa.h"
#include "programa/programa.h"

#include <QQmlEngine>

struct AccionesProgramaForeign {
    Q_GADGET
    QML_FOREIGN(AccionesPrograma)
    QML_NAMED_ELEMENT(AccionesPrograma)
    QML_SINGLETON

public:
    static AccionesPrograma *create(QQmlEngine *, QJSEngine *) { return new AccionesPrograma; }
};

// The one Programa of the process, the same in every engine.
struct ProgramaForeign {
    Q_GADGET
    QML_FOREIGN(Programa)
    QML_NAMED_ELEMENT(Programa)
    QML_SINGLETON

public:
    static Programa *create(QQmlEngine *, QJSEngine *)
    {
        Programa *programa = Programa::instancia();
        QQmlEngine::setObjectOwnership(programa, QQmlEngine::CppOwnership);
        return programa;
    }
};
