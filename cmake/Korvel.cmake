# Helpers every folder uses to declare its libraries, tests and benchmarks.

include(${CMAKE_CURRENT_LIST_DIR}/KorvelHeader.cmake)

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

# A shared library with C exports. HEADER names its public C header under include/ (korvel/name.h):
# the header declares the exports, the library's export sources include it, and a linker version script
# made from its declarations keeps exactly those visible whatever the compiler adds (sanitizer hooks,
# template copies). A library without a header lists its exports in EXPORTS; without either, the
# symbols marked KORVEL_EXPORT are visible. VERSION (major.minor.patch) gives the file its version, the
# major number as its SONAME, and KORVEL_VERSION_MAJOR, _MINOR and _PATCH to the library's own sources.
function(korvel_add_shared_library name)
    cmake_parse_arguments(ARG "" "HEADER;VERSION" "SOURCES;DEPS;EXPORTS" ${ARGN})
    add_library(${name} SHARED ${ARG_SOURCES})
    if(ARG_HEADER)
        if(ARG_EXPORTS)
            message(FATAL_ERROR "${name}: the exports come from ${ARG_HEADER}; EXPORTS is not given too")
        endif()
        set(header ${CMAKE_SOURCE_DIR}/include/${ARG_HEADER})
        korvel_header_exports(${header} ARG_EXPORTS)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
        target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/include)
        # an export defined without its declaration in the header is an error in CI
        target_compile_options(${name} PRIVATE -Wmissing-declarations)
        set_target_properties(${name} PROPERTIES KORVEL_HEADER ${header})
    endif()
    if(ARG_EXPORTS)
        list(JOIN ARG_EXPORTS ";\n        " globals)
        set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
        file(CONFIGURE OUTPUT ${script} CONTENT "{\n    global:\n        ${globals};\n    local:\n        *;\n};\n")
        target_link_options(${name} PRIVATE -Wl,--version-script=${script})
        set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${script})
    endif()
    if(ARG_VERSION)
        if(NOT ARG_VERSION MATCHES "^([0-9]+)\\.[0-9]+\\.[0-9]+$")
            message(FATAL_ERROR "${name}: VERSION ${ARG_VERSION} is not major.minor.patch")
        endif()
        set_target_properties(${name} PROPERTIES VERSION ${ARG_VERSION} SOVERSION ${CMAKE_MATCH_1})
        # for the library's own version record
        string(REPLACE "." ";" numbers ${ARG_VERSION})
        list(GET numbers 0 major)
        list(GET numbers 1 minor)
        list(GET numbers 2 patch)
        target_compile_definitions(${name} PRIVATE
            KORVEL_VERSION_MAJOR=${major} KORVEL_VERSION_MINOR=${minor} KORVEL_VERSION_PATCH=${patch})
    endif()
    set_target_properties(${name} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        C_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL)
    # clang links the sanitizer runtimes into the program only, so a sanitized library leaves them undefined
    if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (KORVEL_SANITIZE OR KORVEL_FUZZ)))
        target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
    if(ARG_DEPS)
        target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    endif()
endfunction()

# A GoogleTest program; DATABASE makes its tests need the private PostgreSQL cluster, CUPS the private print
# schedulers.
function(korvel_add_tests name)
    cmake_parse_arguments(ARG "DATABASE;QT;CUPS" "" "SOURCES;DEPS" ${ARGN})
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
    # the private CUPS schedulers hold state (queues, jobs): one such test at a time
    if(ARG_CUPS)
        list(APPEND props FIXTURES_REQUIRED korvel_cups RESOURCE_LOCK korvel_cups)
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
    if(NOT TARGET korvel_benchmarks)
        add_custom_target(korvel_benchmarks)
    endif()
    add_dependencies(korvel_benchmarks ${name})
endfunction()
