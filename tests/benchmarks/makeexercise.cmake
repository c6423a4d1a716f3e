# Page generation of a full exercise (24 movable and 24 fixed objects on a
# 2000x1500 picture with the places drawn) against its floor: the PNG encode
# plus the file copies.
vellumo_add_benchmark(makeexercise_benchmark SOURCES makeexercise_benchmark.cpp
    LIBS vellumo_exercise_pagegen_core)
target_compile_definitions(makeexercise_benchmark PRIVATE VELLUMO_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
foreach(needed pixquill vellumo_elements)
    if(TARGET ${needed})
        add_dependencies(makeexercise_benchmark ${needed})
    endif()
endforeach()
