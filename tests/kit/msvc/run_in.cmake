# run_in(<folder> <command> [args...]): prints the command line and runs it in <folder>;
# the script stops with the command's output when it fails.
function(run_in folder)
    string(REPLACE ";" " " command_line "${ARGN}")
    message("${command_line}")
    execute_process(COMMAND ${ARGN}
        WORKING_DIRECTORY ${folder}
        RESULT_VARIABLE status
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "failed (${status}):\n${output}")
    endif()
endfunction()
