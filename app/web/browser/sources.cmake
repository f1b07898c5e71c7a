# SPDX-License-Identifier: MIT
# The embedded browser: component, page channel, view and page scripts.
target_sources(vecinara_web_core PRIVATE
    web/browser/aviso_conexion.cpp web/browser/aviso_conexion.h
    web/browser/aviso_pagina_detenida.cpp web/browser/aviso_pagina_detenida.h
    web/browser/aviso_sin_respuesta.cpp web/browser/aviso_sin_respuesta.h
    web/browser/fin_proceso.cpp web/browser/fin_proceso.h
    web/browser/browser_component.cpp web/browser/browser_component.h
    web/browser/cef_webview.cpp web/browser/cef_webview.h
    web/browser/memoria_libre.cpp web/browser/memoria_libre.h
    web/browser/mensaje_ventana.cpp web/browser/mensaje_ventana.h
    web/browser/page_scripts.cpp web/browser/page_scripts.h
)
qt_add_resources(vecinara_web_core vecinara_page_scripts
    PREFIX /vecinara/scripts
    BASE web/browser/scripts
    FILES
        web/browser/scripts/canal.js
        web/browser/scripts/portapapeles.js
        web/browser/scripts/impresion.js
        web/browser/scripts/atajo_impresion.js
        web/browser/scripts/intercepcion.js
        web/browser/scripts/sin_opener.js
)
list(APPEND VECINARA_WEB_QML_FILES web/browser/qml/CefWebview.qml web/browser/qml/IndicadorProgreso.qml
    web/browser/qml/VistaAvisoConexion.qml web/browser/qml/MarcoAviso.qml
    web/browser/qml/VistaAvisoPaginaDetenida.qml web/browser/qml/VistaAvisoSinRespuesta.qml)
list(APPEND VECINARA_WEB_QML_TYPE_HEADERS web/browser/qml_browser.h)
