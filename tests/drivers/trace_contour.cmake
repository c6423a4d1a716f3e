# trace_contour PICTURE R: the outline the automatic tracer makes of a zone
# picture, and the time it took.
vellumo_add_driver(trace_contour SOURCES ${CMAKE_CURRENT_LIST_DIR}/../presentation/zonetools/trace_contour.cpp
    LIBS vellumo_presentation_outline_core vellumo_shell_core)
if(TARGET presentation_outline_tests)
    add_dependencies(presentation_outline_tests trace_contour)
endif()
