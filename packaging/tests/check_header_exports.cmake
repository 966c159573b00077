# cmake -DLIBRARY=<lib.so> -DHEADER=<header> -DNM=<nm> [-DOMIT=<name>] -P check_header_exports.cmake
# The dynamic symbols that the library defines must be exactly the functions its public header declares.
# OMIT checks the check itself: over a copy of the header without that declaration, it must find that one
# export undeclared and nothing else.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/KorvelHeader.cmake)

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(exported)
foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] ([^ @]+)")
        list(APPEND exported ${CMAKE_MATCH_1})
    endif()
endforeach()
list(SORT exported)

korvel_header_api_macro(${HEADER} macro)
file(READ ${HEADER} text)
if(OMIT)
    string(REGEX REPLACE "[^\n;]*${macro}[^;(]*[^A-Za-z0-9_]${OMIT}[ \t]*\\([^;]*;" "" text "${text}")
endif()
korvel_header_declarations("${text}" ${macro} declared)

set(undeclared ${exported})
list(REMOVE_ITEM undeclared ${declared})
set(missing ${declared})
list(REMOVE_ITEM missing ${exported})

if(OMIT)
    if(NOT undeclared STREQUAL OMIT OR missing)
        message(FATAL_ERROR "the copy without ${OMIT} gave undeclared [${undeclared}], not exported [${missing}]")
    endif()
    message(STATUS "a header without ${OMIT} is refused")
    return()
endif()
if(undeclared OR missing)
    message(FATAL_ERROR "${LIBRARY} against ${HEADER}:\n"
        "  exported but not declared: ${undeclared}\n  declared but not exported: ${missing}")
endif()
list(LENGTH exported n)
message(STATUS "${n} exports, each declared in ${HEADER}")
