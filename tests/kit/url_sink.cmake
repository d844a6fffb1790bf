# The kit's URL sink registered, used and unregistered in a Wine prefix of its own, made
# afresh, as a developer does it from the kit alone; and the kit's host beside a library
# without its component.
#   cmake -DRUNNER=wine-run.sh -DPREFIX=dir -DKIT=dir -P url_sink.cmake
set(run ${RUNNER} --prefix=${PREFIX})
set(sink ${KIT}/dev/mirel-url-sink.exe)
set(failed "")

function(expect what text pattern)
    if(NOT text MATCHES "${pattern}")
        set(failed "${failed}${what}: expected to match: ${pattern}\n  got: ${text}\n" PARENT_SCOPE)
    endif()
endfunction()

function(expect_not what text pattern)
    if(text MATCHES "${pattern}")
        set(failed "${failed}${what}: expected not to match: ${pattern}\n  got: ${text}\n" PARENT_SCOPE)
    endif()
endfunction()

# Runs a program in the prefix, with MIREL_URL_LOG unset: its exit status and what it
# printed, line ends made "\n".
function(run_in_prefix status_var output_var)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=MIREL_URL_LOG ${run} ${ARGN}
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 120)
    string(REPLACE "\r" "" output "${output}")
    list(JOIN ARGN " " shown)
    message("$ ${shown}\n${output}(exit status ${status})")
    set(${status_var} ${status} PARENT_SCOPE)
    set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

function(open_command root scheme output_var)
    run_in_prefix(status output reg query "${root}\\Software\\Classes\\${scheme}\\shell\\open\\command" /ve)
    set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${run} --stop)
file(REMOVE_RECURSE ${PREFIX})
# The prefix made, and its server and the services of its first program started apart
# from the pipes of the runs below, which they would otherwise hold open until they end;
# --stop ends them.
execute_process(COMMAND ${run} OUTPUT_FILE /dev/null ERROR_FILE /dev/null COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${PREFIX} WINEARCH=win32 WINEDEBUG=-all wineserver -p60
    INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
execute_process(COMMAND ${run} reg query "HKLM\\Software" /ve INPUT_FILE /dev/null OUTPUT_FILE /dev/null
    ERROR_FILE /dev/null)

open_command(HKLM https before)
string(REGEX MATCH "REG_SZ +([^\n]*)" found "${before}")
set(wine_handler "${CMAKE_MATCH_1}")
if(wine_handler STREQUAL "")
    message(FATAL_ERROR "the new prefix has no https handler")
endif()
string(REGEX REPLACE "([][\\.*+?^$()|{}])" "\\\\\\1" wine_handler_pattern "${wine_handler}")

run_in_prefix(status said ${sink} --register)
expect("--register exit status" "${status}" "^0$")
expect("--register" "${said}" "HKLM\\\\Software\\\\Classes\\\\https: registered, in place of ${wine_handler_pattern} \\(--unregister puts it back\\)\n")
expect("--register" "${said}" "HKCU\\\\Software\\\\Classes\\\\http: registered\n")
expect("--register" "${said}" "records in MIREL_URL_LOG, or else in C:\\\\[^\n]*\\\\mirel-urls.log\n")
foreach(root HKLM HKCU)
    foreach(scheme http https)
        open_command(${root} ${scheme} command)
        expect("${root} ${scheme} after --register" "${command}" "REG_SZ +\"[^\n]*\\\\dev\\\\mirel-url-sink.exe\" \"%1\"")
    endforeach()
endforeach()
run_in_prefix(status said ${sink} --register)
expect("--register again" "${said}" "HKLM\\\\Software\\\\Classes\\\\https: registered already\n")

# The kit's host beside the kit's library alone: it says where the component is, and
# the address still reaches the shell and the sink, which records it in its default
# place and says so.
run_in_prefix(status said ${KIT}/bin/mirel3th-host.exe navigate https://site.test/kit)
expect("host exit status" "${status}" "^0$")
expect("host" "${said}" "navigate 1\n")
expect("host" "${said}" "mirel3th-host: no mirelcore.dll beside [^\n]*\\\\bin\\\\mirel3th.dll: ")
expect("host" "${said}" "mirel3th-host: the kit's development component is [^\n]*\\\\dev\\\\mirelcore.dll: ")
# The shell starts the sink on its own time; the bound is for a broken run only.
foreach(attempt RANGE 600)
    file(GLOB logs ${PREFIX}/drive_c/users/*/Temp/mirel-urls.log)
    if(logs)
        file(STRINGS "${logs}" recorded)
        if(recorded)
            break()
        endif()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.2)
endforeach()
expect("recorded by the shell's handler" "${recorded}" "^https://site.test/kit\\?passport=&sid=$")

run_in_prefix(status said ${sink} https://site.test/by-hand)
expect("sink by hand exit status" "${status}" "^0$")
expect("sink by hand" "${said}" "^mirel-url-sink: recorded in C:\\\\[^\n]*\\\\Temp\\\\mirel-urls.log \\(MIREL_URL_LOG is unset\\)\n$")

run_in_prefix(status said ${sink} --unregister)
expect("--unregister exit status" "${status}" "^0$")
expect("--unregister" "${said}" "HKLM\\\\Software\\\\Classes\\\\https: put back ${wine_handler_pattern}\n")
expect("--unregister" "${said}" "HKCU\\\\Software\\\\Classes\\\\https: unregistered\n")
open_command(HKLM https after)
expect("HKLM https after --unregister" "${after}" "REG_SZ +${wine_handler_pattern}\n")
open_command(HKCU https after)
expect_not("HKCU https after --unregister" "${after}" "mirel-url-sink")
run_in_prefix(status said ${sink} --unregister)
expect("--unregister again exit status" "${status}" "^0$")
expect("--unregister again" "${said}" "HKLM\\\\Software\\\\Classes\\\\https: the handler is ${wine_handler_pattern}, left alone\n")

run_in_prefix(status said ${sink} --frobnicate)
expect("unknown option exit status" "${status}" "^2$")
expect("unknown option" "${said}" "unknown option --frobnicate")
run_in_prefix(status said ${sink} --help)
expect("--help" "${said}" "--register.*--unregister.*This run would record in C:\\\\[^\n]*mirel-urls.log\\.\n$")

execute_process(COMMAND ${run} --stop)
if(failed)
    message(FATAL_ERROR "${failed}")
endif()
