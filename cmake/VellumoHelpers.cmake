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
#                  [TIMEOUT s] [SLOW filter s ...] [WINDOW_MANAGER])
# One GoogleTest executable of an area, run by ctest with the offscreen
# platform and the fixture folder passed in as VELLUMO_TEST_DATA. PROPERTIES
# are further ctest properties of its tests (name value ...). TIMEOUT is the
# time limit of each of its tests (600 s unless given: twice the slowest
# row's time on a machine at load 60); SLOW gives the tests
# a GoogleTest filter matches a limit of their own, so that a row of many
# rounds can have twice its time on a busy machine without lifting every
# other test's. With WINDOW_MANAGER each run starts an X display of its own
# with a window manager and its windows show there (Xvfb and openbox).
function(vellumo_add_test name)
    cmake_parse_arguments(ARG "WINDOW_MANAGER" "TIMEOUT" "SOURCES;LIBS;LABELS;PROPERTIES;SLOW" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(ARG_WINDOW_MANAGER)
        target_link_libraries(${name} PRIVATE vellumo_test_main_wm ${ARG_LIBS})
    else()
        target_link_libraries(${name} PRIVATE vellumo_test_main ${ARG_LIBS})
    endif()
    vellumo_warnings(${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 600)
    endif()
    # The output folder reaches the tests as a compile definition: a list
    # value in PROPERTIES would be split on its ";".
    target_compile_definitions(${name} PRIVATE VELLUMO_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
    set(props ENVIRONMENT QT_QPA_PLATFORM=offscreen)
    if(ARG_LABELS)
        list(APPEND props LABELS ${ARG_LABELS})
    endif()
    list(APPEND props ${ARG_PROPERTIES})
    # Each SLOW filter is discovered on its own with its limit; the rest
    # with TIMEOUT.
    set(slow_filters "")
    set(slow_count 0)
    while(ARG_SLOW)
        list(POP_FRONT ARG_SLOW filter seconds)
        math(EXPR slow_count "${slow_count} + 1")
        gtest_discover_tests(${name}
            TEST_FILTER ${filter}
            TEST_LIST ${name}_SLOW_${slow_count}
            WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
            PROPERTIES ${props} TIMEOUT ${seconds}
            DISCOVERY_TIMEOUT 60)
        list(APPEND slow_filters ${filter})
    endwhile()
    set(rest "")
    if(slow_filters)
        list(JOIN slow_filters ":" rest)
        set(rest TEST_FILTER "-${rest}")
    endif()
    gtest_discover_tests(${name}
        ${rest}
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
        PROPERTIES ${props} TIMEOUT ${ARG_TIMEOUT}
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
