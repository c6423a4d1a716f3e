# vellumo_exercise: shows and converts exercise project files.
vellumo_add_driver(vellumo_exercise SOURCES ${CMAKE_CURRENT_LIST_DIR}/../exercise/project/vellumo_exercise.cpp
    LIBS vellumo_exercise_project_core)
target_include_directories(vellumo_exercise PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../common)
if(TARGET exercise_project_tests)
    add_dependencies(exercise_project_tests vellumo_exercise)
endif()
