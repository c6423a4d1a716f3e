# RTF to HTML conversion of a 1 MB text of mixed formatting.
vellumo_add_benchmark(rtf2html_benchmark SOURCES rtf2html_benchmark.cpp
    LIBS vellumo_presentation_pagegen_core)
