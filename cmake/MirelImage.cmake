# How the product tree compiles and links what it ships, so that every DLL and program
# is a hardened image and one commit gives the same bytes wherever and whenever it is
# built.
include_guard(GLOBAL)

# Hardened: the loader may move the image (ASLR) and never executes its data. No code of
# ours or of the static runtime puts a handler on the SEH chain (GCC and clang unwind
# with DWARF tables here), so the image says so, and the loader refuses one that appears anyway.
add_link_options(LINKER:--dynamicbase LINKER:--nxcompat LINKER:--no-seh)

# Reproducible: no wall-clock PE time stamp, and neither the source nor the build folder
# in the code (__FILE__) or the debug information: the toolchain file writes paths
# relative to the build tree, in the command lines its PDB records too.
add_link_options(LINKER:--no-insert-timestamp)
