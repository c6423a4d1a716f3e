# What the record store of the author's decisions costs: the first opening
# of an exercise with 1,000,000 records of other projects being pruned
# beside its own against one with its ten, and one choice recorded. Its own
# main starts the offscreen application the SQL module and the opening need,
# and prints each figure beside its goal.
add_executable(trustrecords_benchmark trustrecords_benchmark.cpp)
set_target_properties(trustrecords_benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
target_include_directories(trustrecords_benchmark PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../common)
target_link_libraries(trustrecords_benchmark PRIVATE vellumo_exercise_project_core vellumo_shell_core Qt6::Gui benchmark::benchmark
                      Qt6::Sql)
vellumo_warnings(trustrecords_benchmark)
