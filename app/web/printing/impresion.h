// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A print message from a page, parsed: the PDF to print, or the page to open in the external
// browser. At most one of the two is set.
struct Impresion {
    // The longest message read in any form other than the page's own PDF form: the general
    // JSON reader holds a message about three times over.
    static constexpr qsizetype kLimiteGeneral = 64 * 1024;

    std::optional<QByteArray> pdf;
    std::optional<QString> pagina;

    // Whether the message is too long to be read: over kLimiteGeneral and not in the page's
    // own PDF form.
    [[nodiscard]] static bool demasiadoLargo(QByteArrayView mensaje);

    // Reads one message in UTF-8; none for text that is not a JSON object, a PDF form without
    // data or with data that is not standard Base64. Takes the message by value: a PDF message
    // of the page's own form is decoded in its own memory, with no second copy of the document.
    [[nodiscard]] static std::optional<Impresion> desde(QByteArray mensaje);
    // The same for a message as text.
    [[nodiscard]] static std::optional<Impresion> desde(const QString &mensaje);
};
