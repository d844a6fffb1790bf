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
