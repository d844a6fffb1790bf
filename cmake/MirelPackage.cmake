# The release archives: `cmake --build <product tree> --target package` writes
#   mirel3th-<version>-win32.zip   the installed kit with its examples, README, LICENSE
#                                  and CHANGELOG.md
#   mirel3th-<version>-src.zip     the tracked files of the commit the source tree is
#                                  checked out at: the sources the PDB's relative paths name
# and the SHA-256 of each beside it in <archive>.sha256. The images in the binary archive
# are signed when a certificate is given (sign_images.cmake says how).
#
# One commit gives the same archives wherever and whenever they are packed; what git
# tells, and what happens without it, is package_archive.cmake's, when the archives are
# packed.
include_guard(GLOBAL)
find_package(Git QUIET)
find_program(MIREL_OSSLSIGNCODE osslsigncode)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win32)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_MIREL_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_MIREL_SOURCE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-src)
set(CPACK_MIREL_GIT "${GIT_EXECUTABLE}")
set(CPACK_MIREL_OSSLSIGNCODE "${MIREL_OSSLSIGNCODE}")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/sign_images.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_archive.cmake)
include(CPack)
