# PNG encoding by Pixquill against zlib's floor and Qt's writer.
vellumo_add_benchmark(pixquill_benchmark SOURCES ../encoders/pixquill_benchmark.cpp LIBS pixquill ZLIB::ZLIB Qt6::Gui)
target_include_directories(pixquill_benchmark PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../encoders)
