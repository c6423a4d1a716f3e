# vellumo_makepage PROJECT [--points]: makes the web page of a presentation
# project file; it needs the encoder library and the elements folder beside it.
vellumo_add_driver(vellumo_makepage SOURCES ${CMAKE_CURRENT_LIST_DIR}/../presentation/pagegen/vellumo_makepage.cpp
    LIBS vellumo_presentation_pagegen_core)
target_include_directories(vellumo_makepage PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
foreach(needed pixquill vellumo_elements)
    if(TARGET ${needed})
        add_dependencies(vellumo_makepage ${needed})
    endif()
endforeach()
if(TARGET presentation_pagegen_tests)
    add_dependencies(presentation_pagegen_tests vellumo_makepage)
endif()
