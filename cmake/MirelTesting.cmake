# GoogleTest from Debian's source package, built once per test tree.
include_guard(GLOBAL)
include(GoogleTest)

if(NOT TARGET gtest_main)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

# mirel_add_gtest(<name> SOURCES <files...> [LIBS <targets...>] [PROPERTIES <ctest props...>])
# One GoogleTest program; each test case becomes one CTest test of the same name, so
# printed parameters (which may hold addresses) never reach a CTest name: a table names
# its cases with mirel::CaseName (tests/case_name.h). Under Wine the cases are listed
# when ctest runs, so building needs no Wine prefix, every case waits for the prefix to
# be ready (fixture mirel_wine), and a developer's MIREL3TH_TRACE never reaches the
# library under test.
function(mirel_add_gtest name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBS;PROPERTIES")
    if(MIREL_ROLE STREQUAL "wintests")
        # First, so that a caller who names fixtures of its own (with mirel_wine) wins.
        list(PREPEND arg_PROPERTIES FIXTURES_REQUIRED mirel_wine ENVIRONMENT_MODIFICATION MIREL3TH_TRACE=unset:)
    endif()
    add_executable(${name} ${arg_SOURCES})
    mirel_warnings(${name})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})  # tests/case_name.h
    target_link_libraries(${name} PRIVATE ${arg_LIBS} gtest_main)
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120
        NO_PRETTY_VALUES NO_PRETTY_TYPES
        PROPERTIES ${arg_PROPERTIES})
endfunction()
