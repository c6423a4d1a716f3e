# The reference pictures: the exercise's taken from a 4000x3000 16-bit PNG
# (the longest hold of the window's thread next to its goal of 100 ms) and the
# presentation's chosen from an 8000x6000 photo (the whole wait next to its
# goal of 3 s, and the floor of decoding the photo and writing the bitmap).
vellumo_add_benchmark(referencepicture_benchmark SOURCES referencepicture_benchmark.cpp
    LIBS vellumo_exercise_objects_core vellumo_presentation_project_core)
target_compile_definitions(referencepicture_benchmark PRIVATE VELLUMO_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
target_include_directories(referencepicture_benchmark PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
if(TARGET pixquill)
    add_dependencies(referencepicture_benchmark pixquill)
endif()
