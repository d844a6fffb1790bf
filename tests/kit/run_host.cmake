# Runs mirel3th-host.exe once and checks its exit status and what it printed.
#   cmake -DHOST=exe -DEMULATOR=a|b -DARGS=x|y -DEXPECT_EXIT=n
#         [-DEXPECT_REGEX=re] [-DEXPECT_TEXT=text] [-DFORBID_REGEX=re] -P run_host.cmake
# Lists are joined with "|" so that they survive add_test as one argument each.
string(REPLACE "|" ";" emulator "${EMULATOR}")
string(REPLACE "|" ";" arguments "${ARGS}")
execute_process(COMMAND ${emulator} ${HOST} ${arguments}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    TIMEOUT 120)
message("exit status ${status}, output:\n${output}")
set(failed "")
if(NOT status STREQUAL EXPECT_EXIT)
    string(APPEND failed "expected exit status ${EXPECT_EXIT}\n")
endif()
if(DEFINED EXPECT_REGEX AND NOT output MATCHES "${EXPECT_REGEX}")
    string(APPEND failed "expected output matching: ${EXPECT_REGEX}\n")
endif()
if(DEFINED EXPECT_TEXT)
    string(FIND "${output}" "${EXPECT_TEXT}" at)
    if(at EQUAL -1)
        string(APPEND failed "expected output containing: ${EXPECT_TEXT}\n")
    endif()
endif()
if(DEFINED FORBID_REGEX AND output MATCHES "${FORBID_REGEX}")
    string(APPEND failed "expected no output matching: ${FORBID_REGEX}\n")
endif()
if(failed)
    message(FATAL_ERROR "${failed}")
endif()
