# SPDX-License-Identifier: MIT
# Whose page is it: the one place that gives a page its powers.
target_sources(vecinara_web_core PRIVATE
    web/politica/politica_pagina.cpp web/politica/politica_pagina.h
)
