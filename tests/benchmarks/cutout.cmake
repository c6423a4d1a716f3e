# Cut-out editor on a 4000x3000 picture, driven as its window drives it:
# sessions of erase fills, cut-outs and eraser strokes, each step followed at
# once by an undo, every figure beside its goal (fills against OpenCV's
# floodFill when OpenCV is installed). VELLUMO_CUTOUT_PHOTO names a real
# photo to run them on too (scripts/setup.sh --benchmarks installs some:
# /usr/share/backgrounds/mate/nature/Storm.jpg).
vellumo_add_benchmark(cutout_benchmark SOURCES ../presentation/zonetools/cutout_benchmark.cpp
    LIBS vellumo_cutout_core)
vellumo_pair_with_opencv(cutout_benchmark)
