# door_walk [--author [--choose PICTURE]] PROJECT: opens a project in its module's real window
# and walks what reads the files it names, answering "Non" to every question
# (the check at the program's door runs it under a watcher of its file
# accesses). It needs the encoder library, the elements folder and the
# introduction texts beside it, as the program does.
vellumo_add_driver(door_walk SOURCES ${CMAKE_CURRENT_LIST_DIR}/../app/door_walk.cpp
    LIBS vellumo_shell_ui vellumo_presentation_editor_ui vellumo_exercise_editor_ui vellumo_exercise_objects_ui
         vellumo_exercise_placement_ui Qt6::Widgets)
target_include_directories(door_walk PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../common)
foreach(needed pixquill vellumo_elements vellumo_readme)
    if(TARGET ${needed})
        add_dependencies(door_walk ${needed})
    endif()
endforeach()
