# SPDX-License-Identifier: MIT
# The first-run welcome overlay: its state, its entrance timeline, its view, icons and shader.
target_sources(vecinara_core PRIVATE
    welcome/entrada_bienvenida.cpp welcome/entrada_bienvenida.h
    welcome/welcome_overlay.cpp welcome/welcome_overlay.h
)
list(APPEND VECINARA_QML_TYPE_HEADERS welcome/qml_welcome.h)
list(APPEND VECINARA_QML_FILES
    welcome/qml/VistaBienvenida.qml
    welcome/qml/Aparece.qml
    welcome/qml/BotonIdioma.qml
    welcome/qml/InsigniaBienvenida.qml
    welcome/qml/PuntoBeneficio.qml
    welcome/qml/BotonEmpezar.qml
    welcome/qml/IconoTenido.qml
    welcome/qml/BarraDesplazamiento.qml
)
# Icons sit at the module root beside the views that use them.
set(_vecinara_welcome_icons
    welcome/icons/icono_globo.svg
    welcome/icons/icono_edificio.svg
    welcome/icons/icono_recibo.svg
    welcome/icons/icono_sincronizar.svg
)
foreach(_icon IN LISTS _vecinara_welcome_icons)
    get_filename_component(_icon_name "${_icon}" NAME)
    set_source_files_properties(${_icon} PROPERTIES QT_RESOURCE_ALIAS ${_icon_name})
endforeach()
list(APPEND VECINARA_QML_RESOURCES ${_vecinara_welcome_icons})
# The badge's soft shadow, drawn once beforehand (tests/welcome/sombra_insignia.cpp) instead of
# blurred while the welcome runs.
set(_vecinara_welcome_images welcome/imagenes/sombra_insignia.png welcome/imagenes/sombra_insignia@2x.png)
foreach(_image IN LISTS _vecinara_welcome_images)
    get_filename_component(_image_name "${_image}" NAME)
    set_source_files_properties(${_image} PROPERTIES QT_RESOURCE_ALIAS ${_image_name})
endforeach()
list(APPEND VECINARA_QML_RESOURCES ${_vecinara_welcome_images})
list(APPEND VECINARA_QML_SHADERS welcome/shaders/tinta.frag)
