# How the product tree links what it ships, so that every DLL and program is a hardened
# image.
include_guard(GLOBAL)

# Hardened: the loader may move the image (ASLR) and never executes its data. No code of
# ours or of the static runtime puts a handler on the SEH chain (they unwind with DWARF
# tables here), so the image says so, and the loader refuses one that appears anyway.
add_link_options(LINKER:--dynamicbase LINKER:--nxcompat LINKER:--no-seh)
# Each image carries its PE checksum (lld-link's /release), as osslsigncode writes it when
# it takes a signature off: a signed image less its signature is the image as built.
add_link_options(LINKER:--Xlink=-release)
