vellumo_add_driver(rtfconv SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/../platform/rtfconv.cpp LIBS vellumo_platform_core)
