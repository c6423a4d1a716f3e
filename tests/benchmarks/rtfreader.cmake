# The editor's RTF reader on bulleted lists of growing length.
vellumo_add_benchmark(rtfreader_benchmark SOURCES rtfreader_benchmark.cpp LIBS vellumo_platform_core)
