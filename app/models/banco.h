// SPDX-License-Identifier: MIT
#pragma once

#include "registro.h"

// A bank account of a community.
struct CuentaBanco : RegistroPlataforma { };
// A bank.
struct Banco : RegistroPlataforma { };
