# What both toolchain files build for: 32-bit Windows through MinGW-w64, with headers,
# libraries and packages looked for below its root only (the host's would not link).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(MIREL_MINGW_TARGET i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH /usr/${MIREL_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# SSE2 is the baseline of what we build, shipped tree and test programs alike, as of
# every 32-bit Windows program that MSVC has built by default since 2012, and of every
# processor that Windows 8 and later run on: TarnJson scans string units eight at a
# time with it, and the TarnJson tests under Wine run the 32-bit build of those scans.
# Floating point, of which the product has none, does not use the x87 unit either.
set(CMAKE_C_FLAGS_INIT   "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
