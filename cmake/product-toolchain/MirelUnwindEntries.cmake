# The check after a DLL's link that no function of GCC's libraries in it lost its unwind
# entry (check_unwind_entries.cmake; README.md beside this file says why).
#   mirel_check_unwind_entries(<target>)
# links <target> with a map, <target>.map in the tree's top folder, and checks the
# libraries' functions that the map lists, as part of the build.
include_guard(GLOBAL)

set(mirel_unwind_script ${CMAKE_CURRENT_LIST_DIR}/check_unwind_entries.cmake)

function(mirel_check_unwind_entries target)
    if(NOT MIREL_PRODUCT_TOOLCHAIN_DIR)
        return()
    endif()
    set(map ${CMAKE_BINARY_DIR}/${target}.map)
    target_link_options(${target} PRIVATE LINKER:--Map=${map})
    set(libraries ${MIREL_GCC_RUNTIME_DIR}/libstdc++.a ${MIREL_GCC_RUNTIME_DIR}/libgcc_eh.a
        ${MIREL_GCC_RUNTIME_DIR}/libgcc.a ${CMAKE_SYSROOT}/lib/libmingw32.a ${CMAKE_SYSROOT}/lib/libmingwex.a
        ${CMAKE_SYSROOT}/lib/libmoldname.a ${CMAKE_SYSROOT}/lib/libmsvcrt.a)
    set(checked ${CMAKE_CURRENT_BINARY_DIR}/${target}.unwind-entries.checked)
    add_custom_command(OUTPUT ${checked}
        COMMAND ${CMAKE_COMMAND} -DMAP=${map} "-DLIBRARIES=${libraries}"
                -DOBJDUMP=${CMAKE_OBJDUMP} -DAR=${CMAKE_AR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${target}.unwind-entries
                -P ${mirel_unwind_script}
        COMMAND ${CMAKE_COMMAND} -E touch ${checked}
        DEPENDS ${target} ${mirel_unwind_script}
        COMMENT "Checking that the runtime's functions in ${target} kept their unwind entries"
        VERBATIM)
    add_custom_target(${target}_unwind_entries ALL DEPENDS ${checked})
endfunction()
