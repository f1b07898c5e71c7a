# SPDX-License-Identifier: MIT
# The zoom of the browser views, kept per host, and its indicator.
target_sources(vecinara_web_core PRIVATE web/zoom/zoom_vista.cpp web/zoom/zoom_vista.h)
list(APPEND VECINARA_WEB_QML_FILES web/zoom/qml/IndicadorZoom.qml)
list(APPEND VECINARA_WEB_QML_TYPE_HEADERS web/zoom/qml_zoom.h)
