# Builds the kit's C client the way an MSVC-style toolchain does, against the installed
# kit's mirel3th.lib, and runs it with run_client.cmake:
#   cmake -DKIT=dir -DWORK=dir -DSOURCE=kit_test.c -DWINDOWS_HEADERS=dir
#         -DCLANG_CL=exe -DLLD_LINK=exe -DLLVM_DLLTOOL=exe
#         -DCONFIG=json -DEMULATOR=a|b -P build_client.cmake
# No Windows SDK and no C runtime: the Windows headers are MinGW-w64's, and the few
# system functions come from import libraries made from the .def files here.
# clang-cl and lld-link read an argument that starts with "/" as an option, so every
# path they are given is relative to WORK.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(relative variable path)
    file(RELATIVE_PATH relative_path ${WORK} ${path})
    set(${variable} ${relative_path} PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/run_in.cmake)

foreach(system_dll kernel32 oleaut32)
    relative(def ${CMAKE_CURRENT_LIST_DIR}/${system_dll}.def)
    run_in(${WORK} ${LLVM_DLLTOOL} -m i386 -k -d ${def} -l ${system_dll}.lib)
endforeach()

relative(kit ${KIT})
relative(headers ${WINDOWS_HEADERS})
relative(client ${SOURCE})
relative(entry ${CMAKE_CURRENT_LIST_DIR}/no_runtime_entry.c)
# MinGW-w64's headers take _X86_ from the compiler, as the SDK's windows.h sets it
# itself, and spell their attributes the GNU way.
run_in(${WORK} ${CLANG_CL} --target=i686-pc-windows-msvc /nologo /c /W4 /WX /GS- /Zl
    /D_X86_ /clang:-fgnuc-version=4.2.1 /imsvc ${headers} /I ${kit}/include
    ${client} ${entry})
get_filename_component(client_object ${SOURCE} NAME_WE)
run_in(${WORK} ${LLD_LINK} /nologo /nodefaultlib /entry:NoRuntimeEntry /subsystem:console
    /out:kit_client.exe ${client_object}.obj no_runtime_entry.obj
    ${kit}/lib/mirel3th.lib kernel32.lib oleaut32.lib)

file(COPY ${KIT}/bin/mirel3th.dll DESTINATION ${WORK})
set(PROGRAM ${WORK}/kit_client.exe)
include(${CMAKE_CURRENT_LIST_DIR}/../run_client.cmake)
