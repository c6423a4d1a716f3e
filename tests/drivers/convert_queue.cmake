# convert_queue add FILE FORMATS | remove REQUEST... | list | run: the
# conversion wait list and the converter engine, headless.
vellumo_add_driver(convert_queue SOURCES ../media/convert_queue.cpp LIBS vellumo_media_core)
# The tests of what a killed conversion leaves.
if(TARGET shell_backup_tests)
    add_dependencies(shell_backup_tests convert_queue)
endif()
