# Cut-out editor on a 4000x3000 picture: preview, fill, colour and polygon
# cut-outs and undo memory, each next to one read and one write pass or to
# its goal (the fill on a photo, and every kind of fill click in the editor,
# against OpenCV's floodFill when OpenCV is installed, on a comb of 1-pixel
# teeth, the polygon cut-out at 40,000 vertices, eleven undo levels).
vellumo_add_benchmark(cutout_benchmark SOURCES ../presentation/zonetools/cutout_benchmark.cpp
    LIBS vellumo_cutout_core)
vellumo_pair_with_opencv(cutout_benchmark)
