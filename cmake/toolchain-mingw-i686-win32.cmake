# What we ship: MinGW-w64 i686 with the win32 thread model. The posix thread model
# links winpthreads, which leaks a TLS index every time the DLL is loaded.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(MIREL_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686-common.cmake)
