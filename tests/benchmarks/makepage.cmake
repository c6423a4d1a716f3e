# Page generation of a full presentation (51 zones, 101 points, 2000x1500)
# against its floor: the PNG encode plus the file copies.
vellumo_add_benchmark(makepage_benchmark SOURCES makepage_benchmark.cpp
    LIBS vellumo_presentation_pagegen_core)
target_compile_definitions(makepage_benchmark PRIVATE VELLUMO_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
if(TARGET pixquill)
    add_dependencies(makepage_benchmark pixquill)
endif()
if(TARGET vellumo_elements)
    add_dependencies(makepage_benchmark vellumo_elements)
endif()
