# SPDX-License-Identifier: MIT
# Requests of the program's own menu items to the main screen, and what the application asks of
# the program around it (window in front, icon badge, platform links).
target_sources(vecinara_core PRIVATE
    programa/acciones_programa.h
    programa/enlace_plataforma.cpp programa/enlace_plataforma.h
    programa/programa.cpp programa/programa.h
)
list(APPEND VECINARA_QML_TYPE_HEADERS programa/qml_programa.h)
