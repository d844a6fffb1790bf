# How the product tree compiles and links what it ships, so that every DLL and program
# is a hardened image and one commit gives the same bytes wherever and whenever it is
# built.
include_guard(GLOBAL)

# Hardened: the loader may move the image (ASLR) and never executes its data. No code of
# ours or of the static runtime puts a handler on the SEH chain (GCC and clang unwind
# with DWARF tables here), so the image says so, and the loader refuses one that appears anyway.
add_link_options(LINKER:--dynamicbase LINKER:--nxcompat LINKER:--no-seh)

# Reproducible: a zero PE time stamp instead of the wall clock, and neither the source
# nor the build folder in the code (__FILE__) or the debug information. With GCC they
# read as /mirel3th and /mirel3th/build (a debugger's source path maps /mirel3th to a
# checkout); the build folder may lie inside the source folder, so it is mapped last:
# GCC applies the last option that matches. The clang toolchain writes both relative to
# the build tree instead, in its command lines too, which its PDB records.
add_link_options(LINKER:--no-insert-timestamp)
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(
        -ffile-prefix-map=${PROJECT_SOURCE_DIR}=/mirel3th
        -ffile-prefix-map=${PROJECT_BINARY_DIR}=/mirel3th/build)
endif()
