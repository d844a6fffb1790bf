# The package step where the source folder is not the top of a git checkout of its own
# (here a folder inside one, as an unpacked source archive inside another project's
# checkout would be): CPack packs the product tree's kit again, into a folder of the
# test's own. It writes the binary archive and its checksum, its entries dated
# 1980-01-01, says that it writes no source archive, and writes none.
#   cmake -DCPACK=exe -DPRODUCT_DIR=dir -DWORK=dir -DVERSION=x -P package_without_git.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/sources ${WORK}/out)
execute_process(
    COMMAND ${CPACK} --config ${PRODUCT_DIR}/CPackConfig.cmake
            -D CPACK_MIREL_SOURCE_DIR=${WORK}/sources -D CPACK_PACKAGE_DIRECTORY=${WORK}/out
    WORKING_DIRECTORY ${WORK}
    OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE status)
set(archive ${WORK}/out/mirel3th-${VERSION}-win32.zip)
if(NOT status EQUAL 0 OR NOT EXISTS ${archive} OR NOT EXISTS ${archive}.sha256)
    message(FATAL_ERROR "no binary archive with its checksum (cpack ended with ${status}):\n${said}")
endif()
if(EXISTS ${WORK}/out/mirel3th-${VERSION}-src.zip OR EXISTS ${WORK}/out/mirel3th-${VERSION}-src.zip.sha256)
    message(FATAL_ERROR "a source archive without a commit to pack")
endif()
if(NOT said MATCHES "is not the top of a git checkout, so there are no tracked files to pack: no mirel3th-${VERSION}-src\\.zip")
    message(FATAL_ERROR "the package step does not say why it writes no source archive:\n${said}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${CMAKE_COMMAND} -E tar tvf ${archive}
    OUTPUT_VARIABLE entries COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "[^\n]+\n" entries "${entries}")
list(FILTER entries EXCLUDE REGEX " 1 Jan  1980 ")
if(entries)
    message(FATAL_ERROR "entries not dated 1980-01-01:\n${entries}")
endif()
