# SPDX-License-Identifier: MIT
# Downloads: what the pages offer is saved into the user's download folder, and the panel.
target_sources(vecinara_web_core PRIVATE
    web/downloads/archivo_descarga.cpp web/downloads/archivo_descarga.h
    web/downloads/descargas.cpp web/downloads/descargas.h
    web/downloads/escritorio_archivos.cpp web/downloads/escritorio_archivos.h
    web/downloads/instalar_descargas.cpp
    web/downloads/nombre_descarga.cpp web/downloads/nombre_descarga.h
)
list(APPEND VECINARA_WEB_QML_FILES web/downloads/qml/PanelDescargas.qml
    web/downloads/qml/FilaDescarga.qml)
list(APPEND VECINARA_WEB_QML_TYPE_HEADERS web/downloads/qml_downloads.h)
