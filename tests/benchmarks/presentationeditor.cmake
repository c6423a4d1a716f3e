# The presentation editor: the canvas repaint after a point move on a large
# picture full of zones and points, canvas frames over 51 traced outlines of
# 4,000 vertices next to their goal, and the work image preparation against
# one read plus one BMP write of the same picture. Its own main starts the
# offscreen application the canvas needs.
add_executable(presentationeditor_benchmark presentationeditor_benchmark.cpp)
set_target_properties(presentationeditor_benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
target_link_libraries(presentationeditor_benchmark PRIVATE vellumo_benchmark_main vellumo_presentation_editor_ui)
vellumo_warnings(presentationeditor_benchmark)
