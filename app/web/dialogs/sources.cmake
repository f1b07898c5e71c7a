# SPDX-License-Identifier: MIT
# What a page asks of the user: script dialogs, files from the desktop, permissions and the
# desktop notifications they allow.
target_sources(vecinara_web_core PRIVATE
    web/dialogs/archivos_pagina.cpp web/dialogs/archivos_pagina.h
    web/dialogs/dialogos_script.cpp web/dialogs/dialogos_script.h
    web/dialogs/permisos_pagina.cpp web/dialogs/permisos_pagina.h
    web/dialogs/servicio_notificaciones.cpp web/dialogs/servicio_notificaciones.h
)
list(APPEND VECINARA_WEB_QML_FILES web/dialogs/qml/CapaDialogos.qml
    web/dialogs/qml/AvisoPantallaCompleta.qml
    web/dialogs/qml/DialogoScript.qml web/dialogs/qml/DialogoArchivos.qml)
list(APPEND VECINARA_WEB_QML_TYPE_HEADERS web/dialogs/qml_dialogs.h)
qt_add_resources(vecinara_web_core vecinara_dialogs_scripts
    PREFIX /vecinara/scripts
    BASE web/dialogs/scripts
    FILES web/dialogs/scripts/archivos.js
)
