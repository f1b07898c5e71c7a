// SPDX-License-Identifier: MIT
// The update's lines in the program's log. Never an address's query, a cookie or a token.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcActualizacion)
