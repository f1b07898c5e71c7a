// SPDX-License-Identifier: MIT
#include "edificio.h"

// Joins a fixed prefix to the name the inner switch picks, so turisticas gives
// "FiltroUsoPropiedad.turisticas"; a value outside the enumerators gives the prefix alone.
QString toString(FiltroUsoPropiedad filtro)
{
    const auto nombre = [filtro] {
        switch (filtro) {
        case FiltroUsoPropiedad::todas:
            return QStringLiteral("todas");
        case FiltroUsoPropiedad::alquiladas:
            return QStringLiteral("alquiladas");
        case FiltroUsoPropiedad::turisticas:
            return QStringLiteral("turisticas");
        }
        return QString();
    };
    return QStringLiteral("FiltroUsoPropiedad.") + nombre();
}
