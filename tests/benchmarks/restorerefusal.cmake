# The restore's refusal of an archive of 5,000 empty members, beside the
# restore of the project's real archive, against the goal of well under a
# second.
vellumo_add_benchmark(restorerefusal_benchmark SOURCES ${CMAKE_CURRENT_LIST_DIR}/restorerefusal_benchmark.cpp
    LIBS vellumo_presentation_project_core PkgConfig::LIBZIP)
target_include_directories(restorerefusal_benchmark PRIVATE ${CMAKE_SOURCE_DIR}/tests/shell/backups)
