# The automatic tracer on one large figure of a 4000x3000 zone picture at the
# default precision, and on smaller figures to show the time growing with the
# outline's length; combs, discs and a photograph's cut-out paired with
# OpenCV's findContours.
vellumo_add_benchmark(trace_contour_benchmark SOURCES trace_contour_benchmark.cpp
    LIBS vellumo_presentation_outline_core vellumo_cutout_core)
vellumo_pair_with_opencv(trace_contour_benchmark)
