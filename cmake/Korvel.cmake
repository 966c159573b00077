# Helpers every folder uses to declare its libraries, tests and benchmarks.

include(${CMAKE_CURRENT_LIST_DIR}/KorvelHeader.cmake)

set(KORVEL_PG_DIR ${CMAKE_BINARY_DIR}/pg)
# Includes are always written from the repository root.

# Precompiled headers: the standard library for every library, test and benchmark, Qt's widgets for those
# that use Qt, GoogleTest for the test programs. Each set is compiled once, in a host target, and reused
# by the others (korvel_apply_pch, at the end of the configuration), so the flags of all of them must
# agree: executables compile as position-independent code like the libraries.
option(KORVEL_PCH "Precompiled headers" OFF)
if(KORVEL_FUZZ)
    set(KORVEL_PCH OFF)
endif()
set(KORVEL_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)

function(korvel_pch_host name)
    add_library(${name} STATIC ${KORVEL_PCH_DIR}/host.cpp)
    cmake_parse_arguments(ARG "" "" "HEADERS;DEPS" ${ARGN})
    list(TRANSFORM ARG_HEADERS PREPEND ${KORVEL_PCH_DIR}/)
    target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
    if(ARG_DEPS)
        target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    endif()
endfunction()

if(KORVEL_PCH)
    korvel_pch_host(korvel_pch_std HEADERS std.h)
    korvel_pch_host(korvel_pch_qt HEADERS std.h qt.h DEPS Qt6::Widgets)
    korvel_pch_host(korvel_pch_test HEADERS std.h test.h DEPS GTest::gtest GTest::gmock)
    korvel_pch_host(korvel_pch_test_qt HEADERS std.h qt.h test.h DEPS Qt6::Widgets GTest::gtest GTest::gmock)
endif()

# Unity builds: a target's sources compiled a few at a time in one translation unit each, which saves the
# headers and the inline code that every file would compile again. The groups are made at configuration
# (unity_groups.py) so that no group holds two files with a file-local name alike (anonymous namespace or
# static), a file with a local name that a header another file of the group includes declares, or files with
# other using-directives; a file that defines macros stays alone. A file may also be kept out
# with the source property SKIP_UNITY_BUILD_INCLUSION. A file-local name added since the last configuration
# that meets a neighbour's shows as a redefinition in a Unity/ file: configure again.
option(KORVEL_UNITY "Unity builds of the libraries, tests and benchmarks" OFF)
set(KORVEL_UNITY_BATCH 8 CACHE STRING "Sources in one unity translation unit")

function(korvel_apply_unity)
    if(NOT KORVEL_UNITY)
        return()
    endif()
    get_property(entries GLOBAL PROPERTY KORVEL_PCH_TARGETS)
    set(lines "")
    foreach(entry IN LISTS entries)
        string(REPLACE ":" ";" parts ${entry})
        list(GET parts 0 name)
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            # GCC takes the sources a unity file includes for headers, whose types must not hold a type of an
            # anonymous namespace; each source is its own file here
            target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
        endif()
        get_target_property(sources ${name} SOURCES)
        get_target_property(dir ${name} SOURCE_DIR)
        foreach(source IN LISTS sources)
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE)
            string(APPEND lines "${name}\t${source}\n")
        endforeach()
    endforeach()
    set(list_file ${CMAKE_BINARY_DIR}/unity_sources.txt)
    set(groups_file ${CMAKE_BINARY_DIR}/unity_groups.cmake)
    file(WRITE ${list_file} "${lines}")
    execute_process(COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/unity_groups.py
                            ${list_file} ${groups_file} ${KORVEL_UNITY_BATCH}
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "unity_groups.py failed")
    endif()
    include(${groups_file})
endfunction()

# KIND is lib, test or bench; the Qt set is chosen when the target reaches Qt through its libraries.
function(korvel_register_pch name kind)
    if(KORVEL_PCH OR KORVEL_UNITY)
        set_property(GLOBAL APPEND PROPERTY KORVEL_PCH_TARGETS "${name}:${kind}")
    endif()
    if(NOT kind STREQUAL "lib")
        # as the libraries and the precompiled headers are compiled
        set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
        target_compile_options(${name} PRIVATE -fPIC)
    endif()
endfunction()

# Whether the headers of Qt's widgets reach a target: it links Qt6::Widgets (or PrintSupport) itself, or a
# library that hands them on through its interface.
function(korvel_qt_in deps out)
    set(result OFF)
    foreach(dep IN LISTS deps)
        if(dep MATCHES "^Qt6::(Widgets|PrintSupport)$")
            set(result ON)
        elseif(TARGET ${dep} AND NOT dep MATCHES "^Qt6::")
            get_property(known GLOBAL PROPERTY KORVEL_QT_${dep} SET)
            if(NOT known)
                set_property(GLOBAL PROPERTY KORVEL_QT_${dep} OFF) # guards against cycles
                get_target_property(sub ${dep} INTERFACE_LINK_LIBRARIES)
                if(sub)
                    korvel_qt_in("${sub}" subqt)
                    set_property(GLOBAL PROPERTY KORVEL_QT_${dep} ${subqt})
                endif()
            endif()
            get_property(v GLOBAL PROPERTY KORVEL_QT_${dep})
            if(v)
                set(result ON)
            endif()
        endif()
        if(result)
            break()
        endif()
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

function(korvel_apply_pch)
    korvel_apply_unity()
    if(NOT KORVEL_PCH)
        return()
    endif()
    get_property(entries GLOBAL PROPERTY KORVEL_PCH_TARGETS)
    foreach(entry IN LISTS entries)
        string(REPLACE ":" ";" parts ${entry})
        list(GET parts 0 name)
        list(GET parts 1 kind)
        get_target_property(deps ${name} LINK_LIBRARIES)
        korvel_qt_in("${deps}" qt)
        if(kind STREQUAL "test")
            set(host korvel_pch_test)
        else()
            set(host korvel_pch_std)
        endif()
        if(qt)
            if(kind STREQUAL "test")
                set(host korvel_pch_test_qt)
            else()
                set(host korvel_pch_qt)
            endif()
        endif()
        target_precompile_headers(${name} REUSE_FROM ${host})
    endforeach()
endfunction()

function(korvel_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    korvel_register_pch(${name} lib)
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
    cmake_parse_arguments(ARG "DATABASE;QT;CUPS" "ODBC" "SOURCES;DEPS" ${ARGN})
    if(NOT ARG_SOURCES)
        return() # a folder whose tests are still to come
    endif()
    add_executable(${name} ${ARG_SOURCES})
    korvel_register_pch(${name} test)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} korvel_testsupport korvel_test_main GTest::gtest GTest::gmock)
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
    # ODBC <gtest filter>: those database tests once more over the ODBC transport (platform/testsupport reads
    # KORVEL_TEST_DB_TRANSPORT and points the driver manager at the build folder's odbcinst.ini).
    if(ARG_ODBC)
        gtest_discover_tests(${name}
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
            DISCOVERY_TIMEOUT 60
            TEST_PREFIX "odbc."
            TEST_FILTER "${ARG_ODBC}"
            PROPERTIES ${props} ENVIRONMENT_MODIFICATION KORVEL_TEST_DB_TRANSPORT=set:odbc)
    endif()
endfunction()

function(korvel_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    korvel_register_pch(${name} bench)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    if(NOT TARGET korvel_benchmarks)
        add_custom_target(korvel_benchmarks)
    endif()
    add_dependencies(korvel_benchmarks ${name})
endfunction()
