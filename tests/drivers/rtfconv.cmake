# rtfconv FILE: reads an RTF file through the RTF reader and prints the writer's RTF of it.
vellumo_add_driver(rtfconv SOURCES ${CMAKE_CURRENT_LIST_DIR}/../platform/rtfconv.cpp LIBS vellumo_platform_core)
if(TARGET platform_rtf_tests)
    add_dependencies(platform_rtf_tests rtfconv)
endif()
