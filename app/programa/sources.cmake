# SPDX-License-Identifier: MIT
# Requests of the program's own menu items to the main screen.
target_sources(vecinara_core PRIVATE programa/acciones_programa.h)
list(APPEND VECINARA_QML_TYPE_HEADERS programa/qml_programa.h)
