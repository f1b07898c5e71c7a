# SPDX-License-Identifier: MIT
# The program's own context menu of the browser views, with the program's items (language,
# updates, about), and the browser's language.
target_sources(vecinara_web_core PRIVATE
    web/menus/acerca_de.cpp web/menus/acerca_de.h
    web/menus/diccionario_usuario.cpp web/menus/diccionario_usuario.h
    web/menus/idioma_vista.cpp web/menus/idioma_vista.h
    web/menus/menu_contextual.cpp web/menus/menu_contextual.h
)
list(APPEND VECINARA_WEB_QML_FILES web/menus/qml/AyudantesVista.qml
    web/menus/qml/MenuContextual.qml web/menus/qml/DialogoAcercaDe.qml)
list(APPEND VECINARA_WEB_QML_TYPE_HEADERS web/menus/qml_menus.h)

# Spelling in the pages' text fields: Debian's hunspell dictionaries of the program's languages,
# converted into the browser's format at build time into qtwebengine_dictionaries beside the
# program, where the browser looks for them (and where the package installs them).
set(VECINARA_HUNSPELL_DIR /usr/share/hunspell CACHE PATH
    "Folder of the hunspell dictionaries (es_ES, en_US, it_IT) the spelling is built from")
find_program(VECINARA_CONVERT_DICT qwebengine_convert_dict
    HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBEXECS} /usr/lib/qt6/libexec)
# Cached so the packaging's install rule, in another folder's scope, sees it too.
set(VECINARA_DICTIONARIES_DIR ${VECINARA_BIN_DIR}/qtwebengine_dictionaries CACHE INTERNAL
    "Where the spelling dictionaries are built, beside the program")
set(_diccionarios)
foreach(_dic es_ES en_US it_IT)
    set(_fuente ${VECINARA_HUNSPELL_DIR}/${_dic}.dic)
    if(NOT VECINARA_CONVERT_DICT OR NOT EXISTS ${_fuente})
        message(WARNING "No spelling dictionary ${_dic}: install hunspell-es, hunspell-en-us and "
            "hunspell-it, and Qt WebEngine's development tools")
        continue()
    endif()
    add_custom_command(OUTPUT ${VECINARA_DICTIONARIES_DIR}/${_dic}.bdic
        COMMAND ${CMAKE_COMMAND} -E make_directory ${VECINARA_DICTIONARIES_DIR}
        COMMAND ${VECINARA_CONVERT_DICT} ${_fuente} ${VECINARA_DICTIONARIES_DIR}/${_dic}.bdic
        DEPENDS ${_fuente} ${VECINARA_HUNSPELL_DIR}/${_dic}.aff
        COMMENT "Spelling dictionary ${_dic}"
        VERBATIM)
    list(APPEND _diccionarios ${VECINARA_DICTIONARIES_DIR}/${_dic}.bdic)
endforeach()
add_custom_target(vecinara_dictionaries ALL DEPENDS ${_diccionarios})
