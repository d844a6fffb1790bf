# Runs a client of the installed kit under the emulator, set up as an add-on developer
# sets it up: the development component from the kit's dev/ and an account record
# beside the program's mirel3th.dll.
#   cmake -DPROGRAM=exe -DKIT=dir -DCONFIG=json -DEMULATOR=a|b -P run_client.cmake
# The emulator's list is joined with "|" so that it survives add_test as one argument.
get_filename_component(program_dir ${PROGRAM} DIRECTORY)
if(NOT EXISTS ${program_dir}/mirel3th.dll)
    message(FATAL_ERROR "no mirel3th.dll beside ${PROGRAM}")
endif()
file(COPY ${KIT}/dev/mirelcore.dll DESTINATION ${program_dir})
configure_file(${CONFIG} ${program_dir}/mirelcore.json COPYONLY)

string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} ${PROGRAM}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    TIMEOUT 120)
message("${output}")
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${PROGRAM} ended with ${status}")
endif()
