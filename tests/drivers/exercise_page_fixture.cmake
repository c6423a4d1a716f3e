# exercise_page_fixture FOLDER [options]: lays out the sample exercise's
# working folder and project file for vellumo_makeexercise and the browser
# tests.
vellumo_add_driver(exercise_page_fixture
    SOURCES ../exercise/pagegen/exercise_page_fixture.cpp ../exercise/pagegen/exercisefixtures.cpp
    LIBS vellumo_exercise_pagegen_core Qt6::Gui)
target_include_directories(exercise_page_fixture PRIVATE ${CMAKE_SOURCE_DIR}/tests/exercise/pagegen ${CMAKE_SOURCE_DIR}/tests/common)
if(TARGET presentation_pagegen_tests)
    add_dependencies(presentation_pagegen_tests exercise_page_fixture)
endif()
