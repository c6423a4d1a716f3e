# presentation_page_fixture FIXTURE FOLDER: lays out a generated presentation
# page of one fixture project (page, script, elements, pictures, media) for
# the browser tests and for a reviewer to open.
vellumo_add_driver(presentation_page_fixture
    SOURCES ../presentation/pagegen/presentation_page_fixture.cpp ../presentation/pagegen/pagefixtures.cpp
    LIBS vellumo_presentation_pagegen_core vellumo_presentation_editor_core Qt6::Gui)
target_include_directories(presentation_page_fixture PRIVATE ${CMAKE_SOURCE_DIR}/tests/presentation/pagegen
    ${CMAKE_SOURCE_DIR}/tests/common)
if(TARGET presentation_pagegen_tests)
    add_dependencies(presentation_pagegen_tests presentation_page_fixture)
endif()
