# SPDX-License-Identifier: MIT
# Printing bridge: print messages of the pages and the print service, which loads the printing
# library with the first print.
target_sources(vecinara_web_core PRIVATE
    web/printing/impresion.cpp web/printing/impresion.h
    web/printing/print_service.cpp web/printing/print_service.h
    web/printing/puente_impresion.cpp web/printing/puente_impresion.h
    web/printing/ventanas_ocultas.cpp web/printing/ventanas_ocultas.h
)
list(APPEND VECINARA_WEB_QML_TYPE_HEADERS web/printing/qml_printing.h)
list(APPEND VECINARA_WEB_QML_FILES web/printing/qml/CapaVentanasOcultas.qml)
qt_add_resources(vecinara_web_core vecinara_printing_scripts
    PREFIX /vecinara/scripts
    BASE web/printing/scripts
    FILES web/printing/scripts/papel.js
)

# The printing library: the system's print dialog, the queues and the PDF reader for drawn pages,
# beside the logic library in the data folder. The program loads it only to print, so a start
# maps none of what it links (Qt's print support and PDF reader, libcups and theirs).
add_library(vecinara_printing SHARED
    web/printing/dialog_print_service.cpp web/printing/dialog_print_service.h
    web/printing/print_queue.cpp web/printing/print_queue.h
)
find_package(Qt6 REQUIRED COMPONENTS Concurrent GLOBAL)
# The system's print dialog is a widget; jobs travel on a thread of their own.
target_link_libraries(vecinara_printing PUBLIC vecinara_core Qt6::Widgets Qt6::PrintSupport
    PRIVATE Qt6::Pdf Qt6::Concurrent)
# On Linux the PDF goes to CUPS as it is; elsewhere its pages are drawn for the printer.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    find_package(Cups REQUIRED GLOBAL)
    target_sources(vecinara_printing PRIVATE
        web/printing/cups_print_queue.cpp web/printing/cups_print_queue.h)
    target_link_libraries(vecinara_printing PRIVATE Cups::Cups)
    target_compile_definitions(vecinara_printing PRIVATE VECINARA_CUPS)
endif()
set_target_properties(vecinara_printing PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${VECINARA_DATA_DIR}
    RUNTIME_OUTPUT_DIRECTORY ${VECINARA_BIN_DIR}
    WINDOWS_EXPORT_ALL_SYMBOLS ON
    # The logic library lies beside it.
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN"
)
vecinara_no_undefined(vecinara_printing)
# Built with the program, which loads it by name.
add_dependencies(vecinara_web_core vecinara_printing)
