# Run by CPack after it packed the staged kit (CPACK_POST_BUILD_SCRIPTS), before it
# writes the checksum: packs the same files again so that one commit gives the same
# archive, byte for byte, wherever and whenever it is packed. CPack's ZIP writer stores
# each file's inode change time, which nothing can set; Info-ZIP's zip with -X stores
# only the modification time, given here to every file, in the order of sorted names.
# The build runs on Linux (find, touch, sort).
cmake_path(GET CPACK_TEMPORARY_DIRECTORY PARENT_PATH staging)
cmake_path(GET CPACK_TEMPORARY_DIRECTORY FILENAME top)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    file(REMOVE ${package})
    execute_process(
        COMMAND find ${top} -exec touch -h -d @${CPACK_MIREL_ARCHIVE_TIME} {} +
        COMMAND_ERROR_IS_FATAL ANY
        WORKING_DIRECTORY ${staging})
    execute_process(
        COMMAND find ${top} -type f
        COMMAND env LC_ALL=C sort
        COMMAND env TZ=UTC zip -X -9 -q -@ ${package}
        COMMAND_ERROR_IS_FATAL ANY
        WORKING_DIRECTORY ${staging})
endforeach()
