# Cut-out editor on a 4000x3000 picture, driven as its window drives it:
# sessions of erase fills, cut-outs and eraser strokes, each step followed at
# once by an undo, every figure beside its goal; the fills against OpenCV's
# floodFill and the cut-outs against the same job done with OpenCV, paired
# in one run (without OpenCV the benchmark says so and fails).
# VELLUMO_CUTOUT_PHOTO names a real photo to run them on too
# (scripts/setup.sh --benchmarks installs some:
# /usr/share/backgrounds/mate/nature/Storm.jpg). Configured with
# CMAKE_CXX_FLAGS=-DVELLUMO_CUTOUT_ONE_THREAD, the passes run without their
# band threads; with -DVELLUMO_CUTOUT_PLAIN_KERNELS, without AVX2.
vellumo_add_benchmark(cutout_benchmark SOURCES ../presentation/zonetools/cutout_benchmark.cpp
    LIBS vellumo_cutout_core)
vellumo_pair_with_opencv(cutout_benchmark)
