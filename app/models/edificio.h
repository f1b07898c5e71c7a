// SPDX-License-Identifier: MIT
#pragma once

#include "registro.h"

#include <QString>

// A building of a community.
struct Edificio : RegistroPlataforma { };

// Which properties a list of buildings shows, by their use. `todas` comes first.
enum class FiltroUsoPropiedad { todas, alquiladas, turisticas };

// "FiltroUsoPropiedad." followed by the member's name.
[[nodiscard]] QString toString(FiltroUsoPropiedad filtro);
