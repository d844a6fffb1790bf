# Checks the release archive against the SHA-256 written beside it and unpacks it into
# an empty folder, as a developer who downloaded it does.
#   cmake -DARCHIVE=zip -DWORK=dir -P unpack.cmake
if(NOT EXISTS ${ARCHIVE} OR NOT EXISTS ${ARCHIVE}.sha256)
    message(FATAL_ERROR "no ${ARCHIVE} with its .sha256: the windows-x86 workflow makes them, "
        "or cmake --build <product tree> --target package")
endif()
file(READ ${ARCHIVE}.sha256 listed)
get_filename_component(name ${ARCHIVE} NAME)
file(SHA256 ${ARCHIVE} actual)
if(NOT listed STREQUAL "${actual}  ${name}\n")
    message(FATAL_ERROR "${ARCHIVE}.sha256 says\n  ${listed}the archive's SHA-256 is\n  ${actual}")
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(ARCHIVE_EXTRACT INPUT ${ARCHIVE} DESTINATION ${WORK})
