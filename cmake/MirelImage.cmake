# How the product tree compiles and links what it ships, so that every DLL and program
# is a hardened image and one commit gives the same bytes wherever and whenever it is
# built.
include_guard(GLOBAL)

# Hardened: the loader may move the image (ASLR) and never executes its data. No code of
# ours or of the static runtime puts a handler on the SEH chain (they unwind with DWARF
# tables here), so the image says so, and the loader refuses one that appears anyway.
add_link_options(LINKER:--dynamicbase LINKER:--nxcompat LINKER:--no-seh)

# Reproducible: the toolchain file's /Brepro makes the PE time stamp a hash of the
# contents, and it writes paths relative to the build tree, in the command lines its PDB
# records too.
