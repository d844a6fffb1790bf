# The shipped DLL's symbols: DWARF, kept in a file of their own beside the stripped DLL
# and named in it by .gnu_debuglink, for debuggers that read DWARF (gdb). This file is
# the whole of the symbols route; a toolchain that writes a PDB replaces it.
#
#   mirel_ship_symbols(<target> <install destination>)
# strips <target>'s file after the link, writes its debug information to
# <file>.debug beside it and installs that with the target's file.
include_guard(GLOBAL)

# Debug information for everything the product tree builds; it changes no code.
add_compile_options(-g)

function(mirel_ship_symbols target destination)
    set(image $<TARGET_FILE_NAME:${target}>)
    add_custom_command(TARGET ${target} POST_BUILD
        # -p keeps the PE time stamp the linker wrote instead of stamping the wall clock.
        COMMAND ${CMAKE_OBJCOPY} -p --only-keep-debug ${image} ${image}.debug
        COMMAND ${CMAKE_OBJCOPY} -p --strip-all --add-gnu-debuglink=${image}.debug ${image}
        WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
        COMMENT "Symbols of ${target} into a file of their own"
        VERBATIM)
    install(FILES $<TARGET_FILE:${target}>.debug DESTINATION ${destination})
endfunction()
