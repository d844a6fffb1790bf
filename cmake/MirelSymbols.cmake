# The shipped DLL's symbols, in a file of their own beside the stripped DLL.
#
#   mirel_ship_symbols(<target> <install destination>)
# strips <target>'s file after the link and installs its symbols file with it.
#
# clang and lld (cmake/product-toolchain/toolchain.cmake) write a PDB, <name>.pdb, beside
# the image and name it in its debug directory (CodeView record, without a folder), for
# Visual Studio and WinDbg.
include_guard(GLOBAL)
set(mirel_pe_checksum ${CMAKE_CURRENT_LIST_DIR}/pe_checksum.cmake)

function(mirel_ship_symbols target destination)
    # What is left to strip is the DWARF of GCC's static runtime, which the PDB does
    # not hold; the debug directory that names the PDB stays. llvm-objcopy writes 0 for
    # the checksum that the link wrote, so it is written anew.
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_OBJCOPY} --strip-all $<TARGET_FILE_NAME:${target}>
        COMMAND ${CMAKE_COMMAND} -DIMAGE=$<TARGET_FILE_NAME:${target}> -P ${mirel_pe_checksum}
        WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
        COMMENT "Stripping ${target}; its PDB lies beside it"
        VERBATIM)
    install(FILES $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.pdb
        DESTINATION ${destination})
endfunction()
