# cmake -DSOURCE_DIR=<top of the tree> -DWORK=<folder> -P version_text.cmake
# The configure step refuses a header whose version text disagrees with its three
# numbers: cmake/MirelVersion.cmake beside a copy of include/mirel3th.h whose text alone
# names another version must stop with an error that names both.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE_DIR}/cmake/MirelVersion.cmake DESTINATION ${WORK}/cmake)
file(READ ${SOURCE_DIR}/include/mirel3th.h header)
string(REGEX REPLACE "\n#define MIREL3TH_VERSION_TEXT \"[0-9.]+\"\n" "\n#define MIREL3TH_VERSION_TEXT \"99.0.0\"\n"
    changed "${header}")
if(changed STREQUAL header)
    message(FATAL_ERROR "${SOURCE_DIR}/include/mirel3th.h has no MIREL3TH_VERSION_TEXT line to change")
endif()
file(WRITE ${WORK}/include/mirel3th.h "${changed}")

execute_process(COMMAND ${CMAKE_COMMAND} -P ${WORK}/cmake/MirelVersion.cmake
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(status EQUAL 0)
    message(FATAL_ERROR "MirelVersion.cmake accepted the version text 99.0.0 beside other numbers:\n${output}")
endif()
if(NOT output MATCHES "MIREL3TH_VERSION_TEXT \"99\\.0\\.0\" is not [0-9]+\\.[0-9]+\\.[0-9]+")
    message(FATAL_ERROR "MirelVersion.cmake stopped without naming the two versions:\n${output}")
endif()
message(STATUS "a version text of another version stops the configure step")
