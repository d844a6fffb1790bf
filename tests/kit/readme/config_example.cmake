# cmake -DREADME=<kit/README.md> -DCONFIG=<the shipped mirelcore.json> -P config_example.cmake
# The complete mirelcore.json that the kit's README shows (the first ```json block of
# its section) is the one the kit ships as dev/mirelcore.json, byte for byte: the
# README's other blocks run with that file, so the example is one that parses and works.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/readme_block.cmake)
readme_block(${README} json "" example
    AFTER "\n## The development component and its mirelcore.json\n")
file(READ ${CONFIG} shipped)
if(NOT example STREQUAL shipped)
    message(FATAL_ERROR "the README's complete example:\n${example}\nis not the shipped ${CONFIG}:\n${shipped}")
endif()
message(STATUS "the README's complete example is the shipped mirelcore.json")
