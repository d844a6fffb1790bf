# The kit's URL sink registered, used and unregistered in a Wine prefix of its own, made
# afresh, as a developer does it from the kit alone; Windows' rules for it tried there
# by planting what Windows reads; and the kit's host beside a library without its
# component.
#   cmake -DRUNNER=wine-run.sh -DPREFIX=dir -DKIT=dir -P url_sink.cmake
set(run ${RUNNER} --prefix=${PREFIX})
set(sink ${KIT}/dev/mirel-url-sink.exe)
set(exports ${PREFIX}.exports)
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

function(registry_value key name output_var)
    if(name STREQUAL "")
        run_in_prefix(status output reg query "${key}" /ve)
    else()
        run_in_prefix(status output reg query "${key}" /v "${name}")
    endif()
    set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

# The whole of a root as reg exports it, in a file named `name`.
function(export_root root name)
    execute_process(COMMAND ${run} reg export ${root} Z:${exports}/${name}.reg /y
        OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "reg export ${root} failed")
    endif()
endfunction()

# The two exports hold the same, else what differs.
function(expect_same_root what before after)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${exports}/${before}.reg ${exports}/${after}.reg
        RESULT_VARIABLE differ)
    if(differ)
        execute_process(COMMAND sh -c "cd '${exports}' && iconv -f UTF-16LE -t UTF-8 ${before}.reg >${before}.txt && iconv -f UTF-16LE -t UTF-8 ${after}.reg >${after}.txt && diff ${before}.txt ${after}.txt"
            OUTPUT_VARIABLE difference ERROR_VARIABLE difference)
        set(failed "${failed}${what}: not as it was:\n${difference}" PARENT_SCOPE)
    endif()
endfunction()

# The first line of the log that the sink records in by default, once it has one.
function(recorded_line output_var)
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
    file(REMOVE ${logs})
    set(${output_var} "${recorded}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${run} --stop)
file(REMOVE_RECURSE ${PREFIX} ${exports})
file(MAKE_DIRECTORY ${exports})
# The prefix made, and its server and the services of its first program started apart
# from the pipes of the runs below, which they would otherwise hold open until they end;
# --stop ends them.
execute_process(COMMAND ${run} OUTPUT_FILE /dev/null ERROR_FILE /dev/null COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${PREFIX} WINEARCH=win32 WINEDEBUG=-all wineserver -p60
    INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
execute_process(COMMAND ${run} reg query "HKLM\\Software" /ve INPUT_FILE /dev/null OUTPUT_FILE /dev/null
    ERROR_FILE /dev/null)

registry_value("HKLM\\Software\\Classes\\https\\shell\\open\\command" "" before)
string(REGEX MATCH "REG_SZ +([^\n]*)" found "${before}")
set(wine_handler "${CMAKE_MATCH_1}")
if(wine_handler STREQUAL "")
    message(FATAL_ERROR "the new prefix has no https handler")
endif()
string(REGEX REPLACE "([][\\.*+?^$()|{}])" "\\\\\\1" wine_handler_pattern "${wine_handler}")
set(sink_command "\"[^\n]*\\\\dev\\\\mirel-url-sink.exe\" --address %1")

export_root(HKCU user_before)
export_root(HKLM machine_before)

# Under Wine: a browser to choose and this user's handler, and the machine's handler,
# which is the one Wine reads.
run_in_prefix(status said ${sink} --register)
expect("--register exit status" "${status}" "^0$")
expect("--register" "${said}" "HKCU\\\\Software\\\\Classes\\\\mirel3th.UrlSink: registered \\(the sink's ProgId")
expect("--register" "${said}" "HKCU\\\\Software\\\\Clients\\\\StartMenuInternet\\\\mirel-url-sink: registered \\(a browser")
expect("--register" "${said}" "HKCU\\\\Software\\\\RegisteredApplications: registered")
expect("--register" "${said}" "HKCU\\\\Software\\\\Classes\\\\http: registered\n")
expect("--register" "${said}" "HKLM\\\\Software\\\\Classes\\\\https: registered, in place of ${wine_handler_pattern} \\(--unregister puts it back\\)\n")
expect("--register" "${said}" "records in MIREL_URL_LOG, or else in C:\\\\[^\n]*\\\\mirel-urls.log\n")
expect_not("--register" "${said}" "UserChoice|HKLM left alone")
foreach(key IN ITEMS HKLM\\Software\\Classes\\http HKLM\\Software\\Classes\\https HKCU\\Software\\Classes\\http
                     HKCU\\Software\\Classes\\https HKCU\\Software\\Classes\\mirel3th.UrlSink)
    registry_value("${key}\\shell\\open\\command" "" command)
    expect("${key} after --register" "${command}" "REG_SZ +${sink_command}\n")
endforeach()
set(capabilities "HKCU\\Software\\Clients\\StartMenuInternet\\mirel-url-sink\\Capabilities")
registry_value("${capabilities}\\URLAssociations" https association)
expect("the https association of the capabilities" "${association}" "REG_SZ +mirel3th.UrlSink\n")
registry_value("HKCU\\Software\\RegisteredApplications" mirel-url-sink application)
expect("the registered application" "${application}"
    "REG_SZ +Software\\\\Clients\\\\StartMenuInternet\\\\mirel-url-sink\\\\Capabilities\n")
run_in_prefix(status said ${sink} --register)
expect("--register again" "${said}" "HKLM\\\\Software\\\\Classes\\\\https: registered already\n")
expect("--register again" "${said}" "HKCU\\\\Software\\\\Classes\\\\mirel3th.UrlSink: registered already\n")
run_in_prefix(status said ${sink} --unregister)
expect("--unregister exit status" "${status}" "^0$")
expect("--unregister" "${said}" "HKLM\\\\Software\\\\Classes\\\\https: put back ${wine_handler_pattern}\n")
expect("--unregister" "${said}" "HKCU\\\\Software\\\\Classes\\\\https: unregistered\n")
expect("--unregister" "${said}" "HKCU\\\\Software\\\\Classes\\\\mirel3th.UrlSink: unregistered\n")
export_root(HKCU user_after)
export_root(HKLM machine_after)
expect_same_root("HKCU after --register and --unregister" user_before user_after)
expect_same_root("HKLM after --register and --unregister" machine_before machine_after)

# Registered again for the shell to start it. The programs it starts in consoles of
# their own leave Wine's console settings in HKCU, so the rest compares HKCU with
# what it held after them.
run_in_prefix(status said ${sink} --register)
expect("--register once more exit status" "${status}" "^0$")

# The kit's host beside the kit's library alone: it says where the component is, and
# the address still reaches the shell and the sink, which records it in its default
# place and says so.
run_in_prefix(status said ${KIT}/bin/mirel3th-host.exe navigate https://site.test/kit)
expect("host exit status" "${status}" "^0$")
expect("host" "${said}" "navigate 1\n")
expect("host" "${said}" "mirel3th-host: no mirelcore.dll beside [^\n]*\\\\bin\\\\mirel3th.dll: ")
expect("host" "${said}" "mirel3th-host: the kit's development component is [^\n]*\\\\dev\\\\mirelcore.dll: ")
recorded_line(recorded)
expect("recorded by the shell's handler" "${recorded}" "^https://site.test/kit\\?passport=&sid=$")
# An address with quotes in it reaches the sink whole, as the one address: the quotes
# end nothing in the handler's command.
run_in_prefix(status said ${KIT}/bin/mirel3th-host.exe navigate "https://site.test/a\" --flag \"y")
expect("host with quotes exit status" "${status}" "^0$")
recorded_line(recorded)
expect("recorded with its quotes" "${recorded}" "^https://site.test/a\" --flag \"y\\?passport=&sid=$")

run_in_prefix(status said ${sink} https://site.test/by-hand)
expect("sink by hand exit status" "${status}" "^0$")
expect("sink by hand" "${said}" "^mirel-url-sink: recorded in C:\\\\[^\n]*\\\\Temp\\\\mirel-urls.log \\(MIREL_URL_LOG is unset\\)\n$")

run_in_prefix(status said ${sink} --unregister)
expect("--unregister after the shell's runs exit status" "${status}" "^0$")
export_root(HKCU user_base)
export_root(HKLM machine_after_shell)
expect_same_root("HKLM after the shell's runs and --unregister" machine_before machine_after_shell)
run_in_prefix(status said ${sink} --unregister)
expect("--unregister again exit status" "${status}" "^0$")
expect("--unregister again" "${said}" "HKCU: nothing to undo[^\n]*\nmirel-url-sink: HKLM: nothing to undo")

# As on Windows: the machine's handlers only when asked for.
run_in_prefix(status said ${sink} --register --as-on-windows)
expect("--register --as-on-windows exit status" "${status}" "^0$")
expect("--register --as-on-windows" "${said}" "HKCU\\\\Software\\\\Classes\\\\https: registered\n")
expect("--register --as-on-windows" "${said}" "HKLM left alone: its handlers are every user's \\(--machine")
expect_not("--register --as-on-windows" "${said}" "HKLM\\\\")
export_root(HKLM machine_as_on_windows)
expect_same_root("HKLM after --register --as-on-windows" machine_before machine_as_on_windows)
run_in_prefix(status said ${sink} --register --machine --as-on-windows)
expect("--register --machine --as-on-windows exit status" "${status}" "^0$")
expect("--register --machine --as-on-windows" "${said}" "HKLM\\\\Software\\\\Classes\\\\https: registered, in place of ")
registry_value("HKLM\\Software\\Classes\\https\\shell\\open\\command" "" command)
expect("HKLM https after --machine" "${command}" "REG_SZ +${sink_command}\n")
run_in_prefix(status said ${sink} --unregister)
expect("--unregister after --machine exit status" "${status}" "^0$")
export_root(HKCU user_after_machine)
export_root(HKLM machine_after_machine)
expect_same_root("HKCU after --register --as-on-windows, --machine and --unregister" user_base user_after_machine)
expect_same_root("HKLM after --register --machine and --unregister" machine_before machine_after_machine)

# A key that this user may not change: --register names it and ends with 1, and what
# it did until then, written down, --unregister undoes.
run_in_prefix(status said ${LOCK} lock "Software\\Classes\\https")
expect("locking HKCU\\Software\\Classes\\https exit status" "${status}" "^0$")
export_root(HKCU user_locked)
run_in_prefix(status said ${sink} --register)
expect("--register with a locked key exit status" "${status}" "^1$")
expect("--register with a locked key" "${said}" "HKCU\\\\Software\\\\Classes\\\\https: cannot write \\(error 5\\)\n")
expect("--register with a locked key" "${said}" "HKCU\\\\Software\\\\Classes\\\\http: registered\n")
expect_not("--register with a locked key" "${said}" "records in MIREL_URL_LOG")
run_in_prefix(status said ${sink} --unregister)
expect("--unregister after a locked key exit status" "${status}" "^0$")
export_root(HKCU user_locked_after)
expect_same_root("HKCU with a locked key, after --register and --unregister" user_locked user_locked_after)
run_in_prefix(status said ${LOCK} unlock "Software\\Classes\\https")
run_in_prefix(status said reg delete "HKCU\\Software\\Classes\\https" /f)

# A key that --register made and --unregister may not change: it names it, ends with 1
# and keeps its record, so that it finishes once the key may be changed again.
export_root(HKCU user_unlocked)
run_in_prefix(status said ${sink} --register --as-on-windows)
expect("--register before a lock exit status" "${status}" "^0$")
set(progid_command "Software\\Classes\\mirel3th.UrlSink\\shell\\open\\command")
run_in_prefix(status said ${LOCK} lock "${progid_command}")
run_in_prefix(status said ${sink} --unregister)
expect("--unregister with a locked key exit status" "${status}" "^1$")
expect("--unregister with a locked key" "${said}" "HKCU\\\\Software\\\\Classes\\\\mirel3th.UrlSink: cannot change \\(error 5\\)\n")
expect("--unregister with a locked key" "${said}" "HKCU\\\\Software\\\\Classes\\\\https: unregistered\n")
run_in_prefix(status said ${LOCK} unlock "${progid_command}")
run_in_prefix(status said ${sink} --unregister)
expect("--unregister once unlocked exit status" "${status}" "^0$")
expect("--unregister once unlocked" "${said}" "HKCU\\\\Software\\\\Classes\\\\mirel3th.UrlSink: unregistered\n")
export_root(HKCU user_unlocked_after)
expect_same_root("HKCU after --unregister met a locked key and ran again" user_unlocked user_unlocked_after)

# What another program changed since --register stays: --unregister names it and
# undoes the rest.
export_root(HKCU user_before_others)
run_in_prefix(status said ${sink} --register --as-on-windows)
run_in_prefix(status said reg add "HKCU\\Software\\Classes\\https\\shell\\open\\command" /ve /d "other.exe %1" /f)
run_in_prefix(status said reg add "HKCU\\Software\\Classes\\mirel3th.UrlSink\\shell\\print" /f)
run_in_prefix(status said ${sink} --unregister)
expect("--unregister after other changes exit status" "${status}" "^0$")
expect("--unregister after other changes" "${said}"
    "HKCU\\\\Software\\\\Classes\\\\https: unregistered; left alone: Software\\\\Classes\\\\https\\\\shell\\\\open\\\\command \\(default\\) was changed since\n")
expect("--unregister after other changes" "${said}"
    "HKCU\\\\Software\\\\Classes\\\\mirel3th.UrlSink: unregistered; left alone: Software\\\\Classes\\\\mirel3th.UrlSink\\\\shell holds what --register did not put there\n")
expect("--unregister after other changes" "${said}" "HKCU\\\\Software\\\\Classes\\\\http: unregistered\n")
registry_value("HKCU\\Software\\Classes\\https\\shell\\open\\command" "" command)
expect("the other program's command" "${command}" "REG_SZ +other.exe %1\n")
registry_value("HKCU\\Software\\Classes\\https" "URL Protocol" protocol)
expect_not("the scheme's values that --register set" "${protocol}" "REG_SZ")
run_in_prefix(status said reg delete "HKCU\\Software\\Classes\\https" /f)
run_in_prefix(status said reg delete "HKCU\\Software\\Classes\\mirel3th.UrlSink" /f)
export_root(HKCU user_after_others)
expect_same_root("HKCU after --unregister and the other program's keys deleted" user_before_others user_after_others)

# The user chose the sink already: --register says so, and --unregister that the
# choice still names the sink.
run_in_prefix(status said reg add
    "HKCU\\Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\http\\UserChoice"
    /v ProgId /d mirel3th.UrlSink /f)
run_in_prefix(status said ${sink} --register --as-on-windows)
expect("--register chosen already exit status" "${status}" "^0$")
expect("--register chosen already" "${said}" "this user's choice for http \\(UserChoice\\) is the sink already\n")
run_in_prefix(status said ${sink} --unregister)
expect("--unregister while chosen exit status" "${status}" "^0$")
expect("--unregister while chosen" "${said}"
    "this user's choice for http \\(UserChoice\\) still names the sink: choose another browser in Settings")
run_in_prefix(status said reg add
    "HKCU\\Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\http\\UserChoice"
    /v ProgId /d http /f)

# The user chose another browser, as Windows 8 and later keep it: the sink is registered
# all the same, says where the addresses go and how to choose it, and ends with 3.
run_in_prefix(status said reg add
    "HKCU\\Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https\\UserChoice"
    /v ProgId /d OtherBrowserURL /f)
export_root(HKCU user_chosen)
run_in_prefix(status said ${sink} --register)
expect("--register with a user's choice exit status" "${status}" "^3$")
expect("--register with a user's choice" "${said}"
    "this user's choice for https \\(UserChoice\\) is another program, OtherBrowserURL: Windows opens https addresses there, passport and session id included, not in the sink\n")
expect("--register with a user's choice" "${said}"
    "to choose the sink: Settings, Apps, Default apps \\(start ms-settings:defaultapps\\), then \"mirel URL sink\" as the web browser")
expect("--register with a user's choice" "${said}" "to go back: [^\n]*mirel-url-sink --unregister\n")
expect_not("--register with a user's choice" "${said}" "choice for http ")
run_in_prefix(status said ${sink} --unregister)
expect("--unregister with a user's choice exit status" "${status}" "^0$")
export_root(HKCU user_chosen_after)
expect_same_root("HKCU with a user's choice, after --register and --unregister" user_chosen user_chosen_after)

# Command lines it refuses, with exit status 2: the arguments, joined with "|", and
# what it says.
function(refused arguments pattern)
    string(REPLACE "|" ";" arguments "${arguments}")
    run_in_prefix(status said ${sink} ${arguments})
    expect("${arguments} exit status" "${status}" "^2$")
    expect("${arguments}" "${said}" "${pattern}")
    set(failed "${failed}" PARENT_SCOPE)
endfunction()
refused("--frobnicate" "unknown option --frobnicate; run mirel-url-sink --help")
refused("--register|--everywhere" "unknown option --everywhere")
refused("--unregister|--machine" "2 arguments where one is expected")
refused("https://a.test|https://b.test" "2 arguments where one is expected")
refused("--address" "^Usage: mirel-url-sink ADDRESS\n")
run_in_prefix(status said ${sink} --help)
expect("--help" "${said}" "--address.*--register.*--machine.*--unregister.*This run would record in C:\\\\[^\n]*mirel-urls.log\\.\n$")

execute_process(COMMAND ${run} --stop)
if(failed)
    message(FATAL_ERROR "${failed}")
endif()
