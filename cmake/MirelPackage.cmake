# The release archive: `cmake --build <product tree> --target package` writes
# mirel3th-<version>-win32.zip, the installed kit with its examples and README, and its
# SHA-256 beside it in mirel3th-<version>-win32.zip.sha256.
#
# One commit gives the same archive wherever and whenever it is packed: every entry
# carries the commit's time (or SOURCE_DATE_EPOCH's), see package_archive.cmake.
include_guard(GLOBAL)

if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(mirel_archive_time $ENV{SOURCE_DATE_EPOCH})
else()
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE mirel_archive_time OUTPUT_STRIP_TRAILING_WHITESPACE
            RESULT_VARIABLE mirel_git_status ERROR_QUIET)
    endif()
    if(NOT mirel_git_status STREQUAL "0" OR NOT mirel_archive_time MATCHES "^[0-9]+$")
        set(mirel_archive_time 315532800)  # 1980-01-01, the earliest time a ZIP entry holds
    endif()
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win32)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_MIREL_ARCHIVE_TIME ${mirel_archive_time})
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_archive.cmake)
include(CPack)
