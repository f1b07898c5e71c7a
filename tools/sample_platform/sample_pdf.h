// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

// A valid one-page PDF whose content stream makes it about `bytes` long.
[[nodiscard]] QByteArray pdfDeMuestra(qint64 bytes);
