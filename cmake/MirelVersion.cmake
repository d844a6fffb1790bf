# The version is written once, in include/mirel3th.h, for callers who test it there;
# project() takes it from there for VERSIONINFO, the CMake package and the archive's name.
# Sets MIREL_VERSION; a version text that disagrees with the three numbers stops here.
set(mirel_header ${CMAKE_CURRENT_LIST_DIR}/../include/mirel3th.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${mirel_header})
foreach(part MAJOR MINOR PATCH TEXT)
    file(STRINGS ${mirel_header} line REGEX "^#define MIREL3TH_VERSION_${part} ")
    if(NOT line MATCHES "^#define MIREL3TH_VERSION_${part} \"?([0-9.]+)\"?$")
        message(FATAL_ERROR "include/mirel3th.h: no single MIREL3TH_VERSION_${part} line")
    endif()
    set(mirel_version_${part} ${CMAKE_MATCH_1})
endforeach()
set(MIREL_VERSION ${mirel_version_MAJOR}.${mirel_version_MINOR}.${mirel_version_PATCH})
if(NOT mirel_version_TEXT STREQUAL MIREL_VERSION)
    message(FATAL_ERROR "include/mirel3th.h: MIREL3TH_VERSION_TEXT \"${mirel_version_TEXT}\" is not ${MIREL_VERSION}")
endif()
