# The archive's mirel3th.dll is stripped and names its symbols file, which lies beside it
# with the checksum the DLL records, and holds the DWARF of the library's own sources
# under /mirel3th, without the folders it was built from and in.
#   cmake -DDLL=file -DOBJDUMP=exe -DSOURCE_DIR=dir -DPRODUCT_DIR=dir -P check_symbols.cmake
function(objdump variable)
    execute_process(COMMAND ${OBJDUMP} ${ARGN} ${DLL} OUTPUT_VARIABLE output ERROR_VARIABLE output
        COMMAND_ERROR_IS_FATAL ANY)
    set(${variable} "${output}" PARENT_SCOPE)
endfunction()

objdump(sections -h)
if(sections MATCHES "\\.debug_")
    message(FATAL_ERROR "${DLL} still holds debug sections:\n${sections}")
endif()
objdump(links -Wk)
if(NOT links MATCHES "Found separate debug info file: [^\n]*/mirel3th\\.dll\\.debug\n")
    message(FATAL_ERROR "${DLL} names no symbols file that is there with its checksum:\n${links}")
endif()
objdump(info --dwarf=follow-links -Wi)
if(NOT info MATCHES "DW_AT_name[^\n]*: /mirel3th/exports/exports\\.cpp\n")
    message(FATAL_ERROR "the symbols file has no debug information of exports/exports.cpp under /mirel3th")
endif()
string(REGEX MATCHALL "DW_AT_[a-z_]+[^\n]*" attributes "${info}")
foreach(folder IN ITEMS ${SOURCE_DIR} ${PRODUCT_DIR})
    string(FIND "${attributes}" "${folder}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "the debug information names the folder ${folder}")
    endif()
endforeach()
