# SPDX-License-Identifier: MIT
# Whose page is it: the one place that gives a page its powers, and what the views say of a
# page's site.
target_sources(vecinara_web_core PRIVATE
    web/politica/politica_pagina.cpp web/politica/politica_pagina.h
    web/politica/sitio_ajeno.cpp web/politica/sitio_ajeno.h
)
list(APPEND VECINARA_WEB_QML_TYPE_HEADERS web/politica/qml_politica.h)
