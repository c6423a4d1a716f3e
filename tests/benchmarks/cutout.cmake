# Cut-out editor on a 4000x3000 picture: preview, fill, colour and polygon
# cut-outs and undo memory, each next to one read and one write pass or to
# its goal (the fill on a photo against OpenCV's floodFill when OpenCV is
# installed, on a comb of 1-pixel teeth, the polygon cut-out at 40,000
# vertices, eleven undo levels).
vellumo_add_benchmark(cutout_benchmark SOURCES ../presentation/zonetools/cutout_benchmark.cpp
    LIBS vellumo_cutout_core)
# Only for the comparison: nothing else needs OpenCV (scripts/setup.sh
# --benchmarks installs it).
find_package(OpenCV QUIET COMPONENTS core imgproc)
if(OpenCV_FOUND)
    target_include_directories(cutout_benchmark SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
    target_link_libraries(cutout_benchmark PRIVATE opencv_core opencv_imgproc)
    target_compile_definitions(cutout_benchmark PRIVATE VELLUMO_WITH_OPENCV)
else()
    message(STATUS "OpenCV not found: cutout_benchmark compares the fill with a plain scan-line fill")
endif()
