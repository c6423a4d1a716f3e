# author_walk new | open PROJECT | restore PROJECT: the author's own
# presentation made, worked and restored through the program's real windows
# on a display, its file dialogs typed into by the one who runs it (the walk
# of the author's own project drives it). It needs what the program needs
# beside it.
vellumo_add_driver(author_walk SOURCES ${CMAKE_CURRENT_LIST_DIR}/../app/author_walk.cpp
    LIBS vellumo_shell_ui vellumo_presentation_editor_ui vellumo_exercise_editor_ui vellumo_exercise_objects_ui
         vellumo_exercise_placement_ui Qt6::Widgets)
target_include_directories(author_walk PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../common)
foreach(needed pixquill vellumo_elements vellumo_readme)
    if(TARGET ${needed})
        add_dependencies(author_walk ${needed})
    endif()
endforeach()
