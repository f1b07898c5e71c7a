// SPDX-License-Identifier: MIT
#pragma once

#include "registro.h"

// An invoice not paid yet.
struct FacturaPendiente : RegistroPlataforma { };
// A movement of an account.
struct Movimiento : RegistroPlataforma { };
// An account of a community.
struct Cuenta : RegistroPlataforma { };
// An income entry.
struct Ingreso : RegistroPlataforma { };
// An expense entry.
struct Gasto : RegistroPlataforma { };
