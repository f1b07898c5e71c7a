# SPDX-License-Identifier: MIT
# Pop-up window: editor sign-in before opening, and the window itself.
target_sources(vecinara_web_core PRIVATE
    web/popup/pre_autenticacion.cpp web/popup/pre_autenticacion.h
    web/popup/instalar_pre_autenticador.cpp
    web/popup/titulo_ventana.cpp web/popup/titulo_ventana.h
)
list(APPEND VECINARA_WEB_QML_FILES web/popup/qml/VentanaEmergente.qml)
list(APPEND VECINARA_WEB_QML_TYPE_HEADERS web/popup/qml_popup.h)
