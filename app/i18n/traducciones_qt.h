// SPDX-License-Identifier: MIT
#pragma once

#include "vecinara_core_export.h"

#include <QString>
#include <QStringList>
#include <QTranslator>

#include <memory>
#include <vector>

// Qt's own texts (the print dialog, standard buttons, the page's context menu) in the program's
// language: Qt's translation catalogues for it, installed in the application while it is the
// language in force. English needs none.
class VECINARA_CORE_EXPORT TraduccionesQt {
public:
    TraduccionesQt() = default;
    ~TraduccionesQt();
    TraduccionesQt(const TraduccionesQt &) = delete;
    TraduccionesQt &operator=(const TraduccionesQt &) = delete;

    // Replaces the installed catalogues by those of `idioma`, read from Qt's translations
    // folder of the running installation. A language or catalogue Qt lacks is left out.
    void aplicar(const QString &idioma);

    // The catalogues of the Qt modules whose texts the program shows.
    [[nodiscard]] static QStringList catalogos();
    // Catalogues in force now, by file name.
    [[nodiscard]] QStringList cargados() const;

private:
    void quitar();

    QString m_idioma;
    std::vector<std::unique_ptr<QTranslator>> m_traductores;
};
