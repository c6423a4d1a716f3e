# The automatic tracer on one large figure of a 4000x3000 zone picture at the
# default precision, and on smaller figures to show the time growing with the
# outline's length; combs, discs and a photograph's cut-out paired with
# OpenCV's findContours when OpenCV is installed.
vellumo_add_benchmark(trace_contour_benchmark SOURCES trace_contour_benchmark.cpp
    LIBS vellumo_presentation_outline_core vellumo_cutout_core)
# Only for the comparison (scripts/setup.sh --benchmarks installs OpenCV).
find_package(OpenCV QUIET COMPONENTS core imgproc)
if(OpenCV_FOUND)
    target_include_directories(trace_contour_benchmark SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
    target_link_libraries(trace_contour_benchmark PRIVATE opencv_core opencv_imgproc)
    target_compile_definitions(trace_contour_benchmark PRIVATE VELLUMO_WITH_OPENCV)
else()
    message(STATUS "OpenCV not found: trace_contour_benchmark traces without the comparison")
endif()
