# The cut-out editor's window driven from outside under a virtual display of
# its own, X test clicks and Ctrl+Z, the screen polled until the picture
# changes, beside `stress --cpu N` started by the benchmark itself: each
# kind of step and the undos at the median, the 95th percentile and the
# slowest, beside their goals. A main of its own; needs the X test extension
# (scripts/setup.sh --benchmarks installs it).
find_package(X11 QUIET)
if(TARGET vellumo_cutout_ui AND TARGET X11::Xtst AND TARGET X11::Xext)
    add_executable(cutout_window_benchmark ${CMAKE_SOURCE_DIR}/tests/presentation/zonetools/ui/cutoutwindow_benchmark.cpp)
    set_target_properties(cutout_window_benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
    target_link_libraries(cutout_window_benchmark PRIVATE Qt6::Gui X11::X11 X11::Xext X11::Xtst)
    target_compile_definitions(cutout_window_benchmark PRIVATE VELLUMO_CUTOUT_EDITOR="$<TARGET_FILE:cutout_editor>")
    add_dependencies(cutout_window_benchmark cutout_editor)
    vellumo_warnings(cutout_window_benchmark)
else()
    message(STATUS "X test extension not found: cutout_window_benchmark is not built")
endif()
