# SPDX-License-Identifier: MIT
# Pop-up window: editor sign-in before opening, and the window itself; and the name a page's
# site is shown by.
target_sources(vecinara_web_core PRIVATE
    web/popup/pre_autenticacion.cpp web/popup/pre_autenticacion.h
    web/popup/instalar_pre_autenticador.cpp
    web/popup/titulo_ventana.cpp web/popup/titulo_ventana.h
    web/popup/host_mostrado.cpp web/popup/host_mostrado.h
)
# Whether a host name may show in Unicode (ICU's spoof checker) and where its registrable domain
# starts (the public suffix list, through libpsl).
find_package(ICU REQUIRED COMPONENTS uc i18n GLOBAL)
find_package(PkgConfig REQUIRED)
pkg_check_modules(PSL REQUIRED IMPORTED_TARGET GLOBAL libpsl)
target_link_libraries(vecinara_web_core PRIVATE ICU::uc ICU::i18n PkgConfig::PSL)
list(APPEND VECINARA_WEB_QML_FILES web/popup/qml/VentanaEmergente.qml)
list(APPEND VECINARA_WEB_QML_TYPE_HEADERS web/popup/qml_popup.h)
