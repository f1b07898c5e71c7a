// SPDX-License-Identifier: MIT
#pragma once

#include "web/politica/politica_pagina.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The badge a page asks for on the program's icon (navigator.setAppBadge), taken only from the
// pages the policy lets set it.
namespace InsigniaPagina {

// The channel the page script sends on.
inline const QString kCanal = QStringLiteral("vecinaraInsignia");

// Defines navigator.setAppBadge and navigator.clearAppBadge in the page.
[[nodiscard]] QString script();

// A message of the page script: a count ("3"), "0" to clear, "marca" for a mark without a
// number (Programa::kMarca). None for anything else.
[[nodiscard]] std::optional<qint64> leer(const QByteArray &mensaje);

// A message from `pagina`: shown on the program's icon when the page may set it. Answers
// whether it was taken.
bool recibir(const QByteArray &mensaje, const PoliticaPagina::Pagina &pagina);

} // namespace InsigniaPagina
