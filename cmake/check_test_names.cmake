# cmake -DCTEST=<ctest> -DTREE=<build tree> -P check_test_names.cmake
# Fails when a CTest name of the tree may change from build to build or cannot be given
# to `ctest -R` as it stands: every name is letters, digits and _ . / - alone (a printed
# parameter brings spaces, quotes or a dump of its bytes), and no table case goes by its
# index (name them: mirel::CaseName in tests/case_name.h).
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${CTEST} -N --test-dir ${TREE}
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "ctest -N failed in ${TREE}:\n${errors}")
endif()

# CMake lists split at ; and keep together what stands in brackets: none may stay.
string(REGEX REPLACE "[][;]" "?" listing "${listing}")
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]*" entries "${listing}")
set(count 0)
set(unstable "")
foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^Test +#[0-9]+: " "" name "${entry}")
    math(EXPR count "${count} + 1")
    if(NOT name MATCHES "^[A-Za-z0-9_./-]+$" OR name MATCHES "/[0-9]+$")
        list(APPEND unstable "${name}")
    endif()
endforeach()

if(count EQUAL 0)
    message(FATAL_ERROR "ctest -N listed no tests in ${TREE}")
endif()
if(unstable)
    list(LENGTH unstable bad)
    list(JOIN unstable "\n  " listed)
    message(FATAL_ERROR "${bad} of ${count} test names are not stable names:\n  ${listed}")
endif()
message(STATUS "all ${count} test names are stable names")
