# One version throughout the unpacked archive: the header's MIREL3TH_VERSION_TEXT is
# the version the CMake package states, the one in the archive's folder name and the
# newest entry of CHANGELOG.md.
#   cmake -DKIT=<unpacked>/mirel3th-<version>-win32 -P check_version.cmake
file(STRINGS ${KIT}/include/mirel3th.h text_line REGEX "^#define MIREL3TH_VERSION_TEXT ")
string(REGEX REPLACE "^#define MIREL3TH_VERSION_TEXT \"(.*)\"$" "\\1" header_version "${text_line}")
set(PACKAGE_FIND_VERSION ${header_version})
include(${KIT}/lib/cmake/mirel3th/mirel3th-config-version.cmake)
get_filename_component(folder ${KIT} NAME)
if(NOT PACKAGE_VERSION STREQUAL header_version OR NOT folder STREQUAL "mirel3th-${header_version}-win32")
    message(FATAL_ERROR "the header says ${header_version}, the package ${PACKAGE_VERSION}, the archive ${folder}")
endif()

file(STRINGS ${KIT}/CHANGELOG.md entries REGEX "^## ")
list(GET entries 0 newest)
if(NOT newest STREQUAL "## ${header_version}")
    message(FATAL_ERROR "CHANGELOG.md's newest entry is \"${newest}\", not \"## ${header_version}\"")
endif()
