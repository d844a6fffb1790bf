# Test programs only: GoogleTest needs std::mutex, which the win32 thread model lacks.
# These programs are never loaded in a loop, so the posix runtime's TLS leak is harmless.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686-target.cmake)

set(CMAKE_C_COMPILER   ${MIREL_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MIREL_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER  ${MIREL_MINGW_TARGET}-windres)

# The C and C++ runtimes are linked in, so nothing but system DLLs is needed beside ours.
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
