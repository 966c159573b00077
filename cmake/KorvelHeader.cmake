# The functions a library's public C header declares. A declaration starts with the header's API macro:
# NAME_API for include/korvel/name.h. Read at configure time (the library's version script) and by the
# test that compares the header with the built library.

function(korvel_header_api_macro header out)
    get_filename_component(base ${header} NAME_WE)
    string(TOUPPER ${base} base)
    set(${out} ${base}_API PARENT_SCOPE)
endfunction()

# The declared names of a header's text, sorted.
function(korvel_header_declarations text macro out)
    string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " text "${text}")
    string(REGEX REPLACE "//[^\n]*" "" text "${text}")
    string(REGEX REPLACE "(^|\n)[ \t]*#[^\n]*" "\\1" text "${text}")
    string(REGEX MATCHALL "${macro}[^;(]*\\(" heads "${text}")
    set(names)
    foreach(head IN LISTS heads)
        if(NOT head MATCHES "([A-Za-z_][A-Za-z0-9_]*)[ \t\r\n]*\\($")
            message(FATAL_ERROR "unreadable declaration: ${head}")
        endif()
        list(APPEND names ${CMAKE_MATCH_1})
    endforeach()
    list(REMOVE_DUPLICATES names)
    list(SORT names)
    set(${out} ${names} PARENT_SCOPE)
endfunction()

function(korvel_header_exports header out)
    korvel_header_api_macro(${header} macro)
    file(READ ${header} text)
    korvel_header_declarations("${text}" ${macro} names)
    if(NOT names)
        message(FATAL_ERROR "${header} declares no ${macro} function")
    endif()
    set(${out} ${names} PARENT_SCOPE)
endfunction()
