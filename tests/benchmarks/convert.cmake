# The converter engine against the same ffmpeg commands run by hand.
add_executable(convert_benchmark convert_benchmark.cpp)
set_target_properties(convert_benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
target_link_libraries(convert_benchmark PRIVATE vellumo_benchmark_main vellumo_media_core)
vellumo_warnings(convert_benchmark)
target_compile_definitions(convert_benchmark PRIVATE VELLUMO_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
add_dependencies(convert_benchmark convert_queue)
