# Builds one example of the unpacked archive from a clang-cl and lld-link command line,
# against the archive's mirel3th.lib, with absolute paths after "--", as the README
# tells: both programs read an argument that starts with "/" as an option.
#   cmake -DKIT=dir -DSOURCE=file -DOUTPUT=exe -DWINDOWS_HEADERS=dir -DSYSTEM_DEFS=a.def|b.def
#         -DCLANG_CL=exe -DLLD_LINK=exe -DLLVM_DLLTOOL=exe -DENTRY=c -P build_msvc.cmake
# No Windows SDK here: MinGW-w64's headers, which need /D_X86_ and the GNU attribute
# spelling in this mode, /GS- (their runtime has no stack cookie check) and
# __USE_MINGW_ANSI_STDIO=0 (printf from msvcrt.dll, not MinGW's own); import libraries
# of the system DLLs made from .def files; an entry point instead of the C runtime's.
get_filename_component(work ${OUTPUT} DIRECTORY)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

include(${CMAKE_CURRENT_LIST_DIR}/../msvc/run_in.cmake)

string(REPLACE "|" ";" system_defs "${SYSTEM_DEFS}")
set(system_libraries "")
foreach(def IN LISTS system_defs)
    get_filename_component(dll ${def} NAME_WE)
    run_in(${work} ${LLVM_DLLTOOL} -m i386 -k -d ${def} -l ${work}/${dll}.lib)
    list(APPEND system_libraries ${work}/${dll}.lib)
endforeach()

run_in(${work} ${CLANG_CL} --target=i686-pc-windows-msvc /nologo /c /W4 /WX /GS- /Zl
    /D_X86_ /D__USE_MINGW_ANSI_STDIO=0 /clang:-fgnuc-version=4.2.1
    /imsvc ${WINDOWS_HEADERS} /I ${KIT}/include
    -- ${SOURCE} ${ENTRY})
get_filename_component(source_object ${SOURCE} NAME_WE)
get_filename_component(entry_object ${ENTRY} NAME_WE)
run_in(${work} ${LLD_LINK} /nologo /nodefaultlib /entry:NoRuntimeEntry /subsystem:console /out:${OUTPUT}
    -- ${work}/${source_object}.obj ${work}/${entry_object}.obj ${KIT}/lib/mirel3th.lib ${system_libraries})
file(COPY ${KIT}/bin/mirel3th.dll DESTINATION ${work})
