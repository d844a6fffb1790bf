# Run by CPack after it packed the staged kit (CPACK_POST_BUILD_SCRIPTS), before it
# writes the checksum: packs the same files again so that one commit gives the same
# archive, byte for byte, wherever and whenever it is packed, and packs the commit's
# tracked files the same way into the source archive, whose comment names the commit.
#
# CPack's ZIP writer stores each file's inode change time, which nothing can set;
# Info-ZIP's zip with -X stores only the modification time, given here to every file,
# in the order of sorted names. Every entry carries SOURCE_DATE_EPOCH when it is set,
# else the commit's time. The build runs on Linux (find, touch, chmod, sort, tar).
#
# A source folder that is not the top of a git checkout (an unpacked source archive, or
# a folder inside another project's checkout) has no commit: its entries carry
# 1980-01-01, the earliest time a ZIP entry holds, and no source archive is written.
include(${CMAKE_CURRENT_LIST_DIR}/MirelCheckout.cmake)
set(source ${CPACK_MIREL_SOURCE_DIR})
mirel_checkout_commit(${source} "${CPACK_MIREL_GIT}" commit)

if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(archive_time $ENV{SOURCE_DATE_EPOCH})
elseif(commit)
    execute_process(COMMAND ${CPACK_MIREL_GIT} log -1 --format=%ct ${commit}
        WORKING_DIRECTORY ${source}
        OUTPUT_VARIABLE archive_time OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
endif()
if(NOT archive_time MATCHES "^[0-9]+$")
    set(archive_time 315532800)
endif()

# Packs <staging>/<top> into <package>: every file, none of the folders, each at the
# archive's time.
function(mirel_pack staging top package)
    file(REMOVE ${package})
    execute_process(
        COMMAND find ${top} -exec touch -h -d @${archive_time} {} +
        COMMAND_ERROR_IS_FATAL ANY
        WORKING_DIRECTORY ${staging})
    execute_process(
        COMMAND find ${top} -type f
        COMMAND env LC_ALL=C sort
        COMMAND env TZ=UTC zip -X -9 -q -@ ${package}
        COMMAND_ERROR_IS_FATAL ANY
        WORKING_DIRECTORY ${staging})
endfunction()

cmake_path(GET CPACK_TEMPORARY_DIRECTORY PARENT_PATH staging)
cmake_path(GET CPACK_TEMPORARY_DIRECTORY FILENAME top)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    mirel_pack(${staging} ${top} ${package})
endforeach()

# The source archive, with its checksum as CPack writes one ("<sha256>  <name>\n").
set(sources_top ${CPACK_MIREL_SOURCE_NAME})
set(sources_zip ${CPACK_PACKAGE_DIRECTORY}/${sources_top}.zip)
file(REMOVE ${sources_zip} ${sources_zip}.sha256)
if(NOT commit)
    message(STATUS "mirel3th: ${source} is not the top of a git checkout, so there are no "
        "tracked files to pack: no ${sources_top}.zip")
    return()
endif()
execute_process(COMMAND ${CPACK_MIREL_GIT} status --porcelain --untracked-files=no
    WORKING_DIRECTORY ${source} OUTPUT_VARIABLE changes COMMAND_ERROR_IS_FATAL ANY)
if(changes)
    message(WARNING "mirel3th: ${sources_top}.zip holds commit ${commit}, without the "
        "uncommitted changes of ${source}, which the binaries were built from")
endif()
set(sources_staging ${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/sources)
file(REMOVE_RECURSE ${sources_staging})
file(MAKE_DIRECTORY ${sources_staging}/${sources_top})
# git archive hands out the commit's files as they are stored, without the working
# tree's changes; their modes only say executable or not, which a+rX,u+w,go-w keeps
# whatever the umask.
execute_process(
    COMMAND ${CPACK_MIREL_GIT} -C ${source} archive --format=tar ${commit}
    COMMAND tar -x -f - -C ${sources_top}
    COMMAND_ERROR_IS_FATAL ANY
    WORKING_DIRECTORY ${sources_staging})
execute_process(COMMAND chmod -R a+rX,u+w,go-w ${sources_top}
    COMMAND_ERROR_IS_FATAL ANY WORKING_DIRECTORY ${sources_staging})
mirel_pack(${sources_staging} ${sources_top} ${sources_zip})
# The archive's comment names the commit (unzip -z shows it).
file(WRITE ${sources_staging}/comment.txt "${CPACK_PACKAGE_NAME} ${CPACK_PACKAGE_VERSION} sources, commit ${commit}\n")
execute_process(COMMAND zip -q -z ${sources_zip} INPUT_FILE ${sources_staging}/comment.txt COMMAND_ERROR_IS_FATAL ANY)
file(SHA256 ${sources_zip} sources_sha256)
file(WRITE ${sources_zip}.sha256 "${sources_sha256}  ${sources_top}.zip\n")
message(STATUS "mirel3th: ${sources_zip} (commit ${commit}) generated")
