# vellumo_backup: makes, lists and restores full backups and earlier versions
# of a presentation project.
vellumo_add_driver(vellumo_backup SOURCES ${CMAKE_CURRENT_LIST_DIR}/../shell/backups/vellumo_backup.cpp
    LIBS vellumo_presentation_project_core)
target_include_directories(vellumo_backup PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../common)
if(TARGET shell_backup_tests)
    add_dependencies(shell_backup_tests vellumo_backup)
endif()
