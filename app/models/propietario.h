// SPDX-License-Identifier: MIT
#pragma once

#include "registro.h"

// An owner of a property.
struct Propietario : RegistroPlataforma { };
