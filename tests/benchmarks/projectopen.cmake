# Opening a project of 51 traced zones on a 4000x3000 photo: the opening in
# the presentation window and the whole start through the splash to the
# window, next to the goal of at most 1 s after the splash. Its own main
# starts the offscreen application.
find_package(Qt6 REQUIRED COMPONENTS Test)
add_executable(projectopen_benchmark projectopen_benchmark.cpp)
set_target_properties(projectopen_benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
target_link_libraries(projectopen_benchmark PRIVATE vellumo_benchmark_main vellumo_presentation_editor_ui
                      vellumo_shell_ui Qt6::Test)
vellumo_warnings(projectopen_benchmark)
