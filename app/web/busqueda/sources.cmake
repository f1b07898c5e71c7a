# SPDX-License-Identifier: MIT
# Find in the page: the bar over a browser view.
target_sources(vecinara_web_core PRIVATE
    web/busqueda/busqueda_pagina.cpp web/busqueda/busqueda_pagina.h
)
list(APPEND VECINARA_WEB_QML_FILES web/busqueda/qml/BarraBusqueda.qml)
list(APPEND VECINARA_WEB_QML_TYPE_HEADERS web/busqueda/qml_busqueda.h)
