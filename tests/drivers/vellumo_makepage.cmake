# vellumo_makepage: makes the web page of a presentation project file.
vellumo_add_driver(vellumo_makepage SOURCES ${CMAKE_CURRENT_LIST_DIR}/../presentation/pagegen/vellumo_makepage.cpp
    LIBS vellumo_presentation_pagegen_core)
if(TARGET presentation_pagegen_tests)
    add_dependencies(presentation_pagegen_tests vellumo_makepage)
endif()
