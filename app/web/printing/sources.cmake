# SPDX-License-Identifier: MIT
# Printing bridge: print messages of the pages, the print service and its dialog.
target_sources(vecinara_web_core PRIVATE
    web/printing/impresion.cpp web/printing/impresion.h
    web/printing/print_service.cpp web/printing/print_service.h
    web/printing/puente_impresion.cpp web/printing/puente_impresion.h
)
# The system's print dialog is a widget.
target_link_libraries(vecinara_web_core PUBLIC Qt6::Widgets)
list(APPEND VECINARA_WEB_QML_TYPE_HEADERS web/printing/qml_printing.h)
