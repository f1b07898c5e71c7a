# SPDX-License-Identifier: MIT
# Printing bridge: print messages of the pages, the print service, its dialog and the queue.
target_sources(vecinara_web_core PRIVATE
    web/printing/impresion.cpp web/printing/impresion.h
    web/printing/print_queue.cpp web/printing/print_queue.h
    web/printing/print_service.cpp web/printing/print_service.h
    web/printing/puente_impresion.cpp web/printing/puente_impresion.h
)
# The system's print dialog is a widget; jobs travel on a thread of their own.
find_package(Qt6 REQUIRED COMPONENTS Concurrent GLOBAL)
target_link_libraries(vecinara_web_core PUBLIC Qt6::Widgets PRIVATE Qt6::Concurrent)
# On Linux the PDF goes to CUPS as it is; elsewhere its pages are drawn for the printer.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    find_package(Cups REQUIRED GLOBAL)
    target_sources(vecinara_web_core PRIVATE
        web/printing/cups_print_queue.cpp web/printing/cups_print_queue.h)
    target_link_libraries(vecinara_web_core PRIVATE Cups::Cups)
    target_compile_definitions(vecinara_web_core PRIVATE VECINARA_CUPS)
endif()
list(APPEND VECINARA_WEB_QML_TYPE_HEADERS web/printing/qml_printing.h)
