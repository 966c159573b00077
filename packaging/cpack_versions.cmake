# Read by cpack. The DEB generator takes one version for all packages; each package of the suite has
# its own (a library's is its file version), so it is set as cpack turns to each package.
function(korvel_versao_do_pacote variable access value)
    if(access STREQUAL "MODIFIED_ACCESS" AND value)
        string(TOUPPER "${value}" up)
        if(NOT CPACK_KORVEL_VERSION_${up})
            message(FATAL_ERROR "no version for package ${value}")
        endif()
        set(CPACK_DEBIAN_PACKAGE_VERSION "${CPACK_KORVEL_VERSION_${up}}" PARENT_SCOPE)
    endif()
endfunction()
variable_watch(CPACK_DEB_PACKAGE_COMPONENT korvel_versao_do_pacote)
