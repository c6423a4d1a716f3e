# pixquill_encode INPUT OUTPUT: encodes a picture file through libpixquill.so.
vellumo_add_driver(pixquill_encode SOURCES ../encoders/pixquill_encode.cpp LIBS vellumo_shell_core)
add_dependencies(pixquill_encode pixquill)
# The tests of what a killed encoding leaves.
if(TARGET shell_backup_tests)
    add_dependencies(shell_backup_tests pixquill_encode)
endif()
