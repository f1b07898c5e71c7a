// SPDX-License-Identifier: MIT
#pragma once

#include "registro.h"

// An entry of the history of an owner's fees.
struct CuotaHistorico : RegistroPlataforma { };
// An extraordinary charge on top of the ordinary fees.
struct Extraordinario : RegistroPlataforma { };
