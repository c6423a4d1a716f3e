# quit_walk [--from-launcher] PROJECT: the program as it starts, from its
# launcher or with PROJECT on its command line, which walks the module's
# windows and then runs until the author leaves it; the test of the ways out
# drives it on a display of its own. It needs what the program needs beside it.
vellumo_add_driver(quit_walk SOURCES ${CMAKE_CURRENT_LIST_DIR}/../app/quit_walk.cpp
    LIBS vellumo_shell_ui vellumo_presentation_editor_ui vellumo_exercise_editor_ui vellumo_exercise_objects_ui
         vellumo_exercise_placement_ui Qt6::Widgets)
target_include_directories(quit_walk PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../common)
foreach(needed pixquill vellumo_elements vellumo_readme)
    if(TARGET ${needed})
        add_dependencies(quit_walk ${needed})
    endif()
endforeach()
