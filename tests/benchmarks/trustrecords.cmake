# What the record store of the author's decisions costs: an exercise opening
# with 100,000 records of other projects beside its own against one with
# none, and one choice recorded. Its own main starts the offscreen
# application the SQL module and the opening need.
add_executable(trustrecords_benchmark trustrecords_benchmark.cpp)
set_target_properties(trustrecords_benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
target_include_directories(trustrecords_benchmark PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../common)
target_link_libraries(trustrecords_benchmark PRIVATE benchmark::benchmark vellumo_exercise_project_core
                      vellumo_shell_core Qt6::Gui)
vellumo_warnings(trustrecords_benchmark)
