# Test programs only: GoogleTest needs std::mutex, which the win32 thread model lacks.
# These programs are never loaded in a loop, so the posix runtime's TLS leak is harmless.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(MIREL_MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686-common.cmake)
