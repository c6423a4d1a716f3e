# placement_fixture FOLDER: the sample exercise with its places drawn in the
# placement window and validated, for the browser test of the placement.
find_package(Qt6 REQUIRED COMPONENTS Test)
vellumo_add_driver(placement_fixture
    SOURCES ../exercise/placement/placement_fixture.cpp ../exercise/pagegen/exercisefixtures.cpp
    LIBS vellumo_exercise_placement_ui vellumo_exercise_pagegen_core Qt6::Test)
target_include_directories(placement_fixture PRIVATE ${CMAKE_SOURCE_DIR}/tests/exercise/pagegen
    ${CMAKE_SOURCE_DIR}/tests/exercise/placement ${CMAKE_SOURCE_DIR}/tests/common)
