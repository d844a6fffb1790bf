# Run after mirel3th.dll's link (mirel_check_unwind_entries()): the DLL keeps no function
# of GCC's libraries whose unwind entry lld dropped. GCC gives the entry of each template
# instance a section of its own, .eh_frame$<name> beside .text$<name>, which lld does not
# keep, and an exception thrown through such a function ends the process (README.md
# beside this file). Reads the link's map for the functions each archive member
# brought, and each member's sections for the entries GCC wrote apart.
#   cmake -DMAP=file -DLIBRARIES=a;b -DOBJDUMP=exe -DAR=exe -DWORK=dir -P check_unwind_entries.cmake
#
# Allowed: eh_alloc.o's lock errors, thrown only from inside the runtime's allocation of
# an exception, which is noexcept, so the process ends there whatever the unwinder finds.
cmake_minimum_required(VERSION 3.25)
set(allowed
    "eh_alloc.o .text$_ZNK9__gnu_cxx24__concurrence_lock_error4whatEv"
    "eh_alloc.o .text$_ZNK9__gnu_cxx26__concurrence_unlock_error4whatEv"
    "eh_alloc.o .text$_ZN9__gnu_cxx24__concurrence_lock_errorD1Ev"
    "eh_alloc.o .text$_ZN9__gnu_cxx26__concurrence_unlock_errorD1Ev"
    "eh_alloc.o .text$_ZN9__gnu_cxx24__concurrence_lock_errorD0Ev"
    "eh_alloc.o .text$_ZN9__gnu_cxx26__concurrence_unlock_errorD0Ev"
    "eh_alloc.o .text$_ZN9__gnu_cxx30__throw_concurrence_lock_errorEv"
    "eh_alloc.o .text$_ZN9__gnu_cxx32__throw_concurrence_unlock_errorEv")

# Archive members appear in lld's map by their bare names, our objects by their paths.
file(STRINGS ${MAP} chunks REGEX "^ *[0-9a-f]+ +[0-9a-f]+ +[0-9]+ +[^ /]+\\.o:\\(\\.text\\$[^)]+\\)$")
if(NOT chunks)
    message(FATAL_ERROR "${MAP} lists no function of an archive member")
endif()
set(members "")
foreach(chunk IN LISTS chunks)
    string(REGEX REPLACE "^.* ([^ ]+\\.o):\\((.*)\\)$" "\\1" member "${chunk}")
    string(REGEX REPLACE "^.* ([^ ]+\\.o):\\((.*)\\)$" "\\2" section "${chunk}")
    list(APPEND members ${member})
    list(APPEND kept_${member} "${section}")
endforeach()
list(REMOVE_DUPLICATES members)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
foreach(library IN LISTS LIBRARIES)
    execute_process(COMMAND ${AR} t ${library} OUTPUT_VARIABLE listed COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" listed "${listed}")
    foreach(member IN LISTS listed)
        if(member IN_LIST members AND NOT DEFINED from_${member})
            set(from_${member} ${library})
        endif()
    endforeach()
endforeach()

set(dropped "")
foreach(member IN LISTS members)
    if(NOT DEFINED from_${member})
        continue()  # not one of GCC's libraries
    endif()
    execute_process(COMMAND ${AR} x ${from_${member}} ${member} WORKING_DIRECTORY ${WORK} COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${OBJDUMP} -h ${WORK}/${member} OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
    foreach(section IN LISTS kept_${member})
        string(REPLACE ".text$" ".eh_frame$" entry "${section}")
        string(FIND "${sections}" " ${entry} " at)
        if(NOT at EQUAL -1 AND NOT "${member} ${section}" IN_LIST allowed)
            list(APPEND dropped "${member} ${section}")
        endif()
    endforeach()
endforeach()
if(dropped)
    list(JOIN dropped "\n  " dropped)
    message(FATAL_ERROR "functions of GCC's libraries without their unwind entries:\n  ${dropped}")
endif()
