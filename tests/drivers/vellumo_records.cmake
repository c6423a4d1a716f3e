# vellumo_records: a start of the program as far as the store of the author's
# decisions goes, for the tests that start two programs at once.
vellumo_add_driver(vellumo_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/../shell/vellumo_records.cpp
    LIBS vellumo_shell_core)
target_include_directories(vellumo_records PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../common)
if(TARGET shell_core_tests)
    add_dependencies(shell_core_tests vellumo_records)
endif()
