# vellumo_authorsave: the author's presentation saved again and again with the
# editor's save, for the tests that kill a save half-way.
vellumo_add_driver(vellumo_authorsave
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/../presentation/editor/vellumo_authorsave.cpp
            ${CMAKE_CURRENT_LIST_DIR}/../presentation/editor/editorfixture.cpp
    LIBS vellumo_presentation_project_core)
target_include_directories(vellumo_authorsave PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../common
    ${CMAKE_CURRENT_LIST_DIR}/../presentation/editor)
target_compile_definitions(vellumo_authorsave PRIVATE VELLUMO_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
# The kill tests restore with vellumo_backup too.
if(TARGET presentation_editor_tests)
    add_dependencies(presentation_editor_tests vellumo_authorsave vellumo_backup)
endif()
# The tests of what a killed save leaves in the author's folders.
if(TARGET shell_backup_tests)
    add_dependencies(shell_backup_tests vellumo_authorsave)
endif()
