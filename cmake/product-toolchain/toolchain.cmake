# What we ship: clang and lld for the MinGW target on GCC's win32-thread runtime.
# README.md beside this file tells the chain as a whole, and why each piece is here.
include(${CMAKE_CURRENT_LIST_DIR}/../mingw-i686-target.cmake)
set(MIREL_PRODUCT_TOOLCHAIN_DIR ${CMAKE_CURRENT_LIST_DIR})

# Another pair is tried in a tree of its own (README.md: "Another compiler"); the
# configure step's test projects read the same pair.
set(MIREL_CLANG_VERSION 14 CACHE STRING "The clang-N that compiles the product tree")
set(MIREL_LLD_VERSION 16 CACHE STRING "The ld.lld-N that links the product tree")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MIREL_CLANG_VERSION MIREL_LLD_VERSION)

set(MIREL_GCC_RUNTIME_DIR /usr/lib/gcc/${MIREL_MINGW_TARGET}/12-win32)
set(CMAKE_C_COMPILER   clang-${MIREL_CLANG_VERSION})
set(CMAKE_CXX_COMPILER clang++-${MIREL_CLANG_VERSION})
set(CMAKE_C_COMPILER_TARGET   ${MIREL_MINGW_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${MIREL_MINGW_TARGET})
set(CMAKE_RC_COMPILER  ${MIREL_MINGW_TARGET}-windres)
# The MinGW headers and import libraries alone: without a sysroot clang also searches
# the host's /usr/include.
set(CMAKE_SYSROOT ${CMAKE_FIND_ROOT_PATH})

set(mirel_libstdcxx ${MIREL_GCC_RUNTIME_DIR}/include/c++)
string(APPEND CMAKE_CXX_FLAGS_INIT " -nostdinc++ -isystem ${mirel_libstdcxx} -isystem ${mirel_libstdcxx}/${MIREL_MINGW_TARGET} -isystem ${mirel_libstdcxx}/backward -include ${CMAKE_CURRENT_LIST_DIR}/no_extern_templates.h")
# The forced include puts clang's instances of the library's templates in place of those
# whose unwind entries lld drops. CodeView in every configuration, and no build path in
# it, so that two build trees of one commit give the same PDB: clang and lld record
# their command lines there too, which the launcher writes with the paths relative to
# the build tree.
get_filename_component(mirel_source_dir ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
set(mirel_debug_flags "-g -gcodeview -ffile-compilation-dir=. -ffile-prefix-map=${mirel_source_dir}=.")
set(mirel_launcher ${CMAKE_CURRENT_LIST_DIR}/relative-source-paths.sh ${mirel_source_dir})
set(CMAKE_C_COMPILER_LAUNCHER ${mirel_launcher})
set(CMAKE_CXX_COMPILER_LAUNCHER ${mirel_launcher})
set(CMAKE_C_LINKER_LAUNCHER ${mirel_launcher})
set(CMAKE_CXX_LINKER_LAUNCHER ${mirel_launcher})
string(APPEND CMAKE_C_FLAGS_INIT " ${mirel_debug_flags}")
string(APPEND CMAKE_CXX_FLAGS_INIT " ${mirel_debug_flags}")

# GCC's folder first (-B for crtbegin.o/crtend.o, -L for libstdc++, libgcc,
# libgcc_eh). The C and C++ runtimes are linked in, so nothing but system DLLs is needed
# beside ours. Each binary gets its PDB beside it (the empty --pdb=); -Brepro makes the
# PDB's signature a hash of the contents, and the debug record names the PDB without a
# folder.
set(mirel_link_flags "-fuse-ld=lld --ld-path=/usr/bin/ld.lld-${MIREL_LLD_VERSION} -B${MIREL_GCC_RUNTIME_DIR} -L${MIREL_GCC_RUNTIME_DIR} -static -Wl,--pdb= -Wl,--Xlink=-Brepro -Wl,--Xlink=-pdbaltpath:%_PDB% -Wl,--Xlink=-pdbsourcepath:. -Wno-unused-command-line-argument")
set(CMAKE_EXE_LINKER_FLAGS_INIT    "${mirel_link_flags}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${mirel_link_flags}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${mirel_link_flags}")
