# vellumo_project: shows and converts presentation project and zone files.
vellumo_add_driver(vellumo_project SOURCES ${CMAKE_CURRENT_LIST_DIR}/../presentation/project/vellumo_project.cpp
    LIBS vellumo_presentation_project_core)
target_include_directories(vellumo_project PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../common)
if(TARGET presentation_project_tests)
    add_dependencies(presentation_project_tests vellumo_project)
endif()
