# rtf2html FILE [OPTIONS]: the HTML the page generator makes of an RTF file.
vellumo_add_driver(rtf2html SOURCES ../presentation/pagegen/rtf2html_driver.cpp
    LIBS vellumo_presentation_pagegen_core)
