# Checks that the installed kit, or the unpacked release archive, holds exactly the files
# an add-on developer is told of: what ships in bin/ with its symbols, what builds
# against it in include/ and lib/, the development tools apart in dev/, the examples,
# the README, the licence, the change log and the third-party notices.
#   cmake -DKIT=dir -P check_layout.cmake
set(expected
    CHANGELOG.md
    LICENSE
    README.md
    THIRD-PARTY-NOTICES.md
    bin/mirel3th-host.exe
    bin/mirel3th.dll
    bin/mirel3th.pdb
    dev/mirel-report-monitor.exe
    dev/mirel-url-sink.exe
    dev/mirelcore.dll
    dev/mirelcore.json
    dev/nofactory/mirelcore.dll
    examples/addon-dll/CMakeLists.txt
    examples/addon-dll/addon.c
    examples/addon-dll/addon.cpp
    examples/addon-dll/host.c
    examples/c-addon/CMakeLists.txt
    examples/c-addon/addon.c
    examples/cpp-addon/CMakeLists.txt
    examples/cpp-addon/addon.cpp
    include/mirel3th.h
    lib/cmake/mirel3th/mirel3th-config-version.cmake
    lib/cmake/mirel3th/mirel3th-config.cmake
    lib/cmake/mirel3th/mirel3th-targets-release.cmake
    lib/cmake/mirel3th/mirel3th-targets.cmake
    lib/libmirel3th.dll.a
    lib/mirel3th.def
    lib/mirel3th.lib)
file(GLOB_RECURSE installed RELATIVE ${KIT} ${KIT}/*)
list(SORT installed)
if(NOT installed STREQUAL expected)
    string(REPLACE ";" "\n  " installed_lines "${installed}")
    string(REPLACE ";" "\n  " expected_lines "${expected}")
    message(FATAL_ERROR "the kit holds\n  ${installed_lines}\nexpected\n  ${expected_lines}")
endif()
