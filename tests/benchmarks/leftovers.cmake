# The start after many kills: journals recording 10,000 and 100,000
# temporaries left, what the start does once the splash shows, what the
# window waits for (nothing: the clean-up runs on a thread of its own) and
# what the clean-up itself takes, each figure printed beside its goal. A
# main of its own.
add_executable(leftovers_benchmark ${CMAKE_CURRENT_LIST_DIR}/leftovers_benchmark.cpp)
set_target_properties(leftovers_benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
target_include_directories(leftovers_benchmark PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../common)
target_link_libraries(leftovers_benchmark PRIVATE vellumo_shell_core vellumo_platform_core Qt6::Gui)
vellumo_warnings(leftovers_benchmark)
