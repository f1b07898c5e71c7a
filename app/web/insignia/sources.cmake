# SPDX-License-Identifier: MIT
# The badge on the program's icon that the platform's pages set (navigator.setAppBadge).
target_sources(vecinara_web_core PRIVATE
    web/insignia/insignia_pagina.cpp web/insignia/insignia_pagina.h)
qt_add_resources(vecinara_web_core vecinara_insignia_script
    PREFIX /vecinara/scripts
    BASE web/insignia/scripts
    FILES web/insignia/scripts/insignia.js
)
