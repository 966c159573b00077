# Helpers every folder uses to declare its libraries, tests and benchmarks.

set(KORVEL_PG_DIR ${CMAKE_BINARY_DIR}/pg)
# Includes are always written from the repository root.

function(korvel_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    if(ARG_DEPS)
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    endif()
endfunction()

# A shared library with C exports. EXPORTS lists them: a linker version script made from the list keeps
# exactly those visible whatever the compiler adds (sanitizer hooks, template copies); without the list,
# the symbols marked KORVEL_EXPORT are.
function(korvel_add_shared_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;EXPORTS" ${ARGN})
    add_library(${name} SHARED ${ARG_SOURCES})
    if(ARG_EXPORTS)
        list(JOIN ARG_EXPORTS ";\n        " globals)
        set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
        file(CONFIGURE OUTPUT ${script} CONTENT "{\n    global:\n        ${globals};\n    local:\n        *;\n};\n")
        target_link_options(${name} PRIVATE -Wl,--version-script=${script})
        set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${script})
    endif()
    set_target_properties(${name} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        C_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
    if(ARG_DEPS)
        target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    endif()
endfunction()

# A GoogleTest program; DATABASE makes its tests need the private PostgreSQL cluster.
function(korvel_add_tests name)
    cmake_parse_arguments(ARG "DATABASE;QT" "" "SOURCES;DEPS" ${ARGN})
    if(NOT ARG_SOURCES)
        return() # a folder whose tests are still to come
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} korvel_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        KORVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KORVEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
    # Note: a failing SetUpTestSuite shows in ctest as skipped tests; set databases up in SetUp instead.
    set(props ENVIRONMENT QT_QPA_PLATFORM=offscreen)
    if(ARG_DATABASE)
        list(APPEND props FIXTURES_REQUIRED korvel_pg)
    endif()
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${props})
endfunction()

function(korvel_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
