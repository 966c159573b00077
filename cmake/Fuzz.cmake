# Fuzz targets. Each target is one routine, LLVMFuzzerTestOneInput, in its layer's fuzz/ folder, with a
# seed corpus in fuzz/corpus/<target>. Every build runs the corpus through the routine as a test
# (<target>_replay); the fuzz preset (clang, KORVEL_FUZZ) also links the routine with libFuzzer into
# build/fuzz/fuzz/<target>, and scripts/fuzz runs those from the list in fuzz/targets.txt.

option(KORVEL_FUZZ "Build the libFuzzer targets (clang with -fsanitize=fuzzer-no-link)" OFF)

if(KORVEL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "KORVEL_FUZZ needs clang (cmake --preset fuzz)")
    endif()
    add_custom_target(korvel_fuzz)
endif()

function(korvel_add_fuzz name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
    add_library(${name}_objects OBJECT ${ARG_SOURCES})
    target_include_directories(${name}_objects PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name}_objects PRIVATE ${ARG_DEPS} korvel_fuzzsupport)
    target_compile_definitions(${name}_objects PRIVATE KORVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

    add_executable(${name}_replay $<TARGET_OBJECTS:${name}_objects>)
    target_link_libraries(${name}_replay PRIVATE ${ARG_DEPS} korvel_fuzzsupport korvel_fuzz_replay)
    add_test(NAME ${name} COMMAND ${name}_replay ${corpus})

    if(KORVEL_FUZZ)
        add_executable(${name} $<TARGET_OBJECTS:${name}_objects>)
        target_link_libraries(${name} PRIVATE ${ARG_DEPS} korvel_fuzzsupport)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
        add_dependencies(korvel_fuzz ${name} ${name}_replay)
        set_property(GLOBAL APPEND PROPERTY KORVEL_FUZZ_LIST "${CMAKE_BINARY_DIR}/fuzz/${name}\t${corpus}")
    endif()
endfunction()

# One line per target: the program and its seed corpus, apart by a tab.
function(korvel_write_fuzz_list)
    get_property(lines GLOBAL PROPERTY KORVEL_FUZZ_LIST)
    list(JOIN lines "\n" text)
    file(WRITE ${CMAKE_BINARY_DIR}/fuzz/targets.txt "${text}\n")
endfunction()

if(KORVEL_FUZZ)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL korvel_write_fuzz_list)
endif()
