# vellumo_makeexercise PROJECT.vpd [--contours]: makes the web page of an
# exercise project file; it needs the encoder library and the elements
# folder beside it.
vellumo_add_driver(vellumo_makeexercise SOURCES ${CMAKE_CURRENT_LIST_DIR}/../exercise/pagegen/vellumo_makeexercise.cpp
    LIBS vellumo_exercise_pagegen_core)
target_include_directories(vellumo_makeexercise PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
foreach(needed pixquill vellumo_elements)
    if(TARGET ${needed})
        add_dependencies(vellumo_makeexercise ${needed})
    endif()
endforeach()
if(TARGET exercise_pagegen_tests)
    add_dependencies(exercise_pagegen_tests vellumo_makeexercise)
endif()
if(TARGET presentation_pagegen_tests)
    add_dependencies(presentation_pagegen_tests vellumo_makeexercise)
endif()
