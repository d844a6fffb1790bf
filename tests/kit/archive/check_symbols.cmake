# The archive's mirel3th.dll is stripped and its debug directory names mirel3th.pdb,
# without a folder; that PDB lies beside it with the GUID and age the DLL records, and
# holds the exports and the lines of the library's own sources, without the folders it
# was built from and in.
#   cmake -DDLL=file -DOBJDUMP=exe -DREADOBJ=exe -DPDBUTIL=exe -DSOURCE_DIR=dir -DPRODUCT_DIR=dir
#         -P check_symbols.cmake
function(run variable)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output ERROR_VARIABLE output COMMAND_ERROR_IS_FATAL ANY)
    set(${variable} "${output}" PARENT_SCOPE)
endfunction()

run(sections ${OBJDUMP} -h ${DLL})
if(sections MATCHES "\\.debug_")
    message(FATAL_ERROR "${DLL} still holds debug sections:\n${sections}")
endif()

run(record ${READOBJ} --coff-debug-directory ${DLL})
if(NOT record MATCHES "PDBGUID: \\(([0-9A-F ]+)\\)\n *PDBAge: ([0-9]+)\n *PDBFileName: mirel3th\\.pdb\n")
    message(FATAL_ERROR "${DLL} names no mirel3th.pdb without a folder in its debug directory:\n${record}")
endif()
# The record holds the GUID's bytes; the PDB shows the GUID with its first three fields
# in their byte order reversed.
string(REPLACE " " "" guid_bytes "${CMAKE_MATCH_1}")
set(age ${CMAKE_MATCH_2})
set(guid "")
foreach(at IN ITEMS 6 4 2 0 - 10 8 - 14 12 - 16 18 - 20 22 24 26 28 30)
    if(at STREQUAL "-")
        string(APPEND guid "-")
    else()
        string(SUBSTRING "${guid_bytes}" ${at} 2 byte)
        string(APPEND guid "${byte}")
    endif()
endforeach()
set(guid "{${guid}}")

get_filename_component(pdb ${DLL} DIRECTORY)
set(pdb ${pdb}/mirel3th.pdb)
run(summary ${PDBUTIL} dump --summary ${pdb})
if(NOT summary MATCHES "Age: ${age}\n *GUID: ${guid}\n")
    message(FATAL_ERROR "${pdb} is not the one the DLL names (GUID ${guid}, age ${age}):\n${summary}")
endif()

run(symbols ${PDBUTIL} dump --symbols ${pdb})
foreach(export IN ITEMS Init ReportInfo NavigateUrl NavigateMirelUrl GetUserInfo)
    if(NOT symbols MATCHES "S_GPROC32 [^\n]*`${export}`")
        message(FATAL_ERROR "${pdb} has no function ${export}")
    endif()
endforeach()
run(lines ${PDBUTIL} dump -l ${pdb})
if(NOT lines MATCHES "\nexports\\\\exports\\.cpp \\(MD5: [0-9A-F]+\\)\n *[0-9A-F:-]+, line/addr entries = [1-9]")
    message(FATAL_ERROR "${pdb} has no lines of exports\\exports.cpp")
endif()

foreach(folder IN ITEMS ${SOURCE_DIR} ${PRODUCT_DIR})
    file(STRINGS ${pdb} named REGEX "${folder}")
    file(STRINGS ${DLL} named_in_dll REGEX "${folder}")
    if(named OR named_in_dll)
        message(FATAL_ERROR "the symbols name the folder ${folder}: ${named}${named_in_dll}")
    endif()
endforeach()
