# The source archive beside the release archive, as a developer who debugs with the PDB
# uses it: it matches the SHA-256 written beside it, unpacks into one folder
# <name>-src/, and holds exactly the tracked files of the commit its comment names, each
# with the bytes git stores for it, the licence and the third-party notices among them;
# every source of the library that the PDB names by a relative path is there.
#   cmake -DARCHIVE=zip -DWORK=dir -DSOURCE_DIR=dir -DGIT=exe -DPDB=file -DPDBUTIL=exe
#         -P check_sources.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/unpack.cmake)
get_filename_component(name ${ARCHIVE} NAME)
string(REGEX REPLACE "\\.zip$" "" top "${name}")
file(GLOB unpacked_tops RELATIVE ${WORK} ${WORK}/*)
if(NOT unpacked_tops STREQUAL top)
    message(FATAL_ERROR "${ARCHIVE} holds ${unpacked_tops}, not the one folder ${top}")
endif()
set(sources ${WORK}/${top})

function(run variable)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "${ARGN} failed: ${errors}")
    endif()
    set(${variable} "${output}" PARENT_SCOPE)
endfunction()

# The commit's files and blobs, and the same of what the archive holds. The comment
# ends the archive, after every compressed byte.
file(STRINGS ${ARCHIVE} comments REGEX "^mirel3th [0-9.]+ sources, commit [0-9a-f]+$")
list(POP_BACK comments comment)
if(NOT comment MATCHES "commit ([0-9a-f]+)$")
    message(FATAL_ERROR "${ARCHIVE} has no comment that names its commit")
endif()
set(commit ${CMAKE_MATCH_1})
run(listing ${GIT} -C ${SOURCE_DIR} -c core.quotePath=false ls-tree -r --full-tree ${commit})
string(REGEX REPLACE "[0-9]+ blob ([0-9a-f]+)\t([^\n]*)\n" "\\2 \\1;" tracked "${listing}")
list(REMOVE_ITEM tracked "")
list(SORT tracked)
file(GLOB_RECURSE packed_files LIST_DIRECTORIES false RELATIVE ${sources} ${sources}/*)
list(SORT packed_files)
# Whole paths: git reads relative ones against the top of a checkout it finds around
# the folder, which may be the very tree the archive was made from.
list(TRANSFORM packed_files PREPEND "${sources}/" OUTPUT_VARIABLE packed_paths)
string(REPLACE ";" "\n" packed_paths "${packed_paths}")
file(WRITE ${WORK}/packed-paths.txt "${packed_paths}\n")
execute_process(COMMAND ${GIT} hash-object --no-filters --stdin-paths
    WORKING_DIRECTORY ${WORK} INPUT_FILE ${WORK}/packed-paths.txt
    OUTPUT_VARIABLE hashes COMMAND_ERROR_IS_FATAL ANY)
string(STRIP "${hashes}" hashes)
string(REPLACE "\n" ";" hashes "${hashes}")
set(packed "")
foreach(file hash IN ZIP_LISTS packed_files hashes)
    list(APPEND packed "${file} ${hash}")
endforeach()
if(NOT packed STREQUAL tracked)
    set(missing ${tracked})
    list(REMOVE_ITEM missing ${packed})
    set(extra ${packed})
    list(REMOVE_ITEM extra ${tracked})
    string(REPLACE ";" "\n  " missing "${missing}")
    string(REPLACE ";" "\n  " extra "${extra}")
    message(FATAL_ERROR "${ARCHIVE} is not the tracked files of commit ${commit}. Tracked, not "
        "packed so:\n  ${missing}\nPacked, not tracked so:\n  ${extra}")
endif()

# What a binary distribution must carry beside the images is in the sources too.
foreach(document IN ITEMS LICENSE THIRD-PARTY-NOTICES.md)
    if(NOT EXISTS ${sources}/${document})
        message(FATAL_ERROR "${ARCHIVE} holds no ${document}")
    endif()
endforeach()

run(lines ${PDBUTIL} dump -l ${PDB})
string(REGEX MATCHALL "\n[A-Za-z0-9_]+\\\\[^ \n]+ \\(MD5:" named "${lines}")
list(REMOVE_DUPLICATES named)
if(NOT named MATCHES "exports.exports\\.cpp")
    message(FATAL_ERROR "${PDB} names none of the library's sources by a relative path:\n${named}")
endif()
foreach(entry IN LISTS named)
    string(REGEX REPLACE "^\n(.*) \\(MD5:$" "\\1" path "${entry}")
    string(REPLACE "\\" "/" path "${path}")
    if(NOT EXISTS ${sources}/${path})
        message(FATAL_ERROR "${PDB} names ${path}, which ${ARCHIVE} does not hold")
    endif()
endforeach()
