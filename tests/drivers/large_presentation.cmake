# large_presentation FOLDER: a presentation project of 51 traced zones on a
# 4000x3000 photo, for the open-time benchmark's figures in the real program.
vellumo_add_driver(large_presentation SOURCES ${CMAKE_CURRENT_LIST_DIR}/../presentation/project/large_presentation.cpp
    LIBS vellumo_presentation_project_core)
target_include_directories(large_presentation PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
if(TARGET pixquill)
    add_dependencies(large_presentation pixquill)
endif()
