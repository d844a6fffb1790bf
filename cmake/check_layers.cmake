# cmake -DSOURCE_DIR=<repo> -P check_layers.cmake
# Fails when a source includes a folder of ours that its own folder may not call. The
# library's layers, bottom to top: platform/ (the Win32 plumbing and UTF-8),
# json/ and runtime/ (the DLL's own part of the C++ runtime, which calls nothing of
# ours); config/; trace/ (over platform/); formats/ (over json/ and platform/);
# membership/ (over config/, trace/ and platform/); exports/ (over all of them but json/,
# which formats/ reads for it). tools/ stand beside and use the platform, the component
# interfaces, the report window's names of formats/, the trace (into which the
# development component writes, and whose line of a system error the report monitor
# prints) and the header; tests/ and bench/ may use anything.
cmake_minimum_required(VERSION 3.25)

set(allowed_platform    platform)
set(allowed_json        json)
set(allowed_runtime     runtime)
set(allowed_config      config)
set(allowed_trace       trace platform)
set(allowed_formats     formats json platform)
set(allowed_membership  membership config trace platform)
set(allowed_exports     exports membership config trace formats platform include)
set(allowed_tools       tools membership formats trace platform include)

set(our_folders platform json runtime config trace formats membership exports tools include tests bench)
set(violations "")
foreach(folder platform json runtime config trace formats membership exports tools)
    file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
        ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.c)
    foreach(source IN LISTS sources)
        file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^/\"]+/")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[^\"]*\"([^/\"]+)/.*$" "\\1" used "${line}")
            if(used IN_LIST our_folders AND NOT used IN_LIST allowed_${folder})
                list(APPEND violations "${source}: ${line}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(violations)
    list(JOIN violations "\n  " listed)
    message(FATAL_ERROR "includes that run against the layers:\n  ${listed}")
endif()
message(STATUS "every include keeps to the layers")
