# Small helpers shared by every folder.

function(vellumo_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

macro(vellumo_enable_sanitizers)
    if(VELLUMO_SANITIZE)
        add_compile_options(-fsanitize=${VELLUMO_SANITIZE} -fno-omit-frame-pointer)
        add_link_options(-fsanitize=${VELLUMO_SANITIZE})
    endif()
endmacro()

# vellumo_add_library(NAME [SHARED] SOURCES ... [LIBS ...])
# One library target of a subsystem; public headers are found by folder.
function(vellumo_add_library name)
    cmake_parse_arguments(ARG "SHARED" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
    if(ARG_SHARED)
        add_library(${name} SHARED ${ARG_SOURCES})
    else()
        add_library(${name} STATIC ${ARG_SOURCES})
    endif()
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    if(ARG_PRIVATE_LIBS)
        target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_LIBS})
    endif()
    vellumo_warnings(${name})
endfunction()

# vellumo_add_test(NAME SOURCES ... [LIBS ...] [LABELS ...] [PROPERTIES ...]
#                  [WINDOW_MANAGER])
# One GoogleTest executable of an area, run by ctest with the offscreen
# platform and the fixture folder passed in as VELLUMO_TEST_DATA. PROPERTIES
# are further ctest properties of its tests (name value ...). With
# WINDOW_MANAGER each run starts an X display of its own with a window
# manager and its windows show there (Xvfb and openbox).
function(vellumo_add_test name)
    cmake_parse_arguments(ARG "WINDOW_MANAGER" "TIMEOUT" "SOURCES;LIBS;LABELS;PROPERTIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(ARG_WINDOW_MANAGER)
        target_link_libraries(${name} PRIVATE vellumo_test_main_wm ${ARG_LIBS})
    else()
        target_link_libraries(${name} PRIVATE vellumo_test_main ${ARG_LIBS})
    endif()
    vellumo_warnings(${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    # The output folder reaches the tests as a compile definition: a list
    # value in PROPERTIES would be split on its ";".
    target_compile_definitions(${name} PRIVATE VELLUMO_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
    set(props ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT ${ARG_TIMEOUT})
    if(ARG_LABELS)
        list(APPEND props LABELS ${ARG_LABELS})
    endif()
    list(APPEND props ${ARG_PROPERTIES})
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
        PROPERTIES ${props}
        DISCOVERY_TIMEOUT 60)
endfunction()

# vellumo_add_driver(NAME SOURCES ... [LIBS ...])
# A small command-line tool used by the tests and by reviewers; it lands in
# bin/ beside the programs.
function(vellumo_add_driver name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    vellumo_warnings(${name})
endfunction()

# vellumo_add_subdirectories(dir ...): adds each folder that has a CMakeLists.txt.
function(vellumo_add_subdirectories)
    foreach(dir ${ARGN})
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
            add_subdirectory(${dir})
        endif()
    endforeach()
endfunction()

# vellumo_vectorise(NAME): the pixel loops of a target that works on whole
# pictures vectorised at the build's -O2, whose cheapest cost model leaves a
# loop alone when it needs a remainder or a check that two pictures do not
# overlap (GCC; Clang vectorises these at -O2 already).
function(vellumo_vectorise target)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -fvect-cost-model=dynamic)
    endif()
endfunction()
