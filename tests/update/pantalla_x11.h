// SPDX-License-Identifier: MIT
// What a person does with another program's window on the X display: looks at it and clicks.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QStringList>

#include <optional>

namespace PantallaX11 {

// The screen's content inside a rectangle of root coordinates.
QImage capturar(const QRect &area);
// Moves the pointer to a root position and clicks the left button there.
bool clic(QPoint at);
// Moves the pointer to a root position, as a hand that leaves a control it has clicked, so no
// hover effect changes how the control looks.
bool mover(QPoint at);
// Types keys (X key names: "x", "Tab", "Return") into the window under a root position, one
// after the other at a hand's pace.
bool teclear(QPoint at, const QStringList &teclas);

} // namespace PantallaX11
