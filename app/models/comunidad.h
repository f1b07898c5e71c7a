// SPDX-License-Identifier: MIT
#pragma once

#include "registro.h"

// A community of owners.
struct Comunidad : RegistroPlataforma { };
