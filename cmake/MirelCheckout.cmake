# mirel_checkout_commit(<folder> <git executable> <variable>)
# Sets <variable> to the commit that <folder> is checked out at when <folder> is the top
# of a git checkout of its own, else to "": a folder that is no checkout (an unpacked
# source archive) or lies inside another one has no commit of its own. Without git
# (an empty or -NOTFOUND executable) it has none either.
function(mirel_checkout_commit folder git variable)
    set(commit "")
    if(git)
        execute_process(COMMAND ${git} rev-parse --show-toplevel HEAD
            WORKING_DIRECTORY ${folder}
            OUTPUT_VARIABLE answer OUTPUT_STRIP_TRAILING_WHITESPACE
            RESULT_VARIABLE status ERROR_QUIET)
        if(status STREQUAL "0" AND answer MATCHES "^(.*)\n([0-9a-f]+)$")
            set(head ${CMAKE_MATCH_2})
            file(REAL_PATH ${CMAKE_MATCH_1} checkout_top)
            file(REAL_PATH ${folder} folder_top)
            if(checkout_top STREQUAL folder_top)
                set(commit ${head})
            endif()
        endif()
    endif()
    set(${variable} "${commit}" PARENT_SCOPE)
endfunction()
