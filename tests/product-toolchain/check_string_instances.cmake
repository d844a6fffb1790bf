# cmake -DSOURCE_DIR=<repo> -DWORK=<folder> -P check_string_instances.cmake
# The product tree's configure step fails when a C++ program or DLL does not link the
# toolchain's string instances, and names it: small_tree/ configured with one DLL left
# without them must fail naming that one alone, and with none left out must pass.
cmake_minimum_required(VERSION 3.25)

function(configure_small_tree leave_out result_var output_var)
    file(REMOVE_RECURSE ${WORK})
    execute_process(
        COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/small_tree -B ${WORK} -G Ninja
                -DMIREL_SOURCE_DIR=${SOURCE_DIR} -DLEAVE_OUT=${leave_out}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(${result_var} ${result} PARENT_SCOPE)
    set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

configure_small_tree(ON result output)
if(result EQUAL 0)
    message(FATAL_ERROR "a DLL without the string instances configured:\n${output}")
endif()
if(NOT output MATCHES "do not link the toolchain's string instances" OR NOT output MATCHES "forgotten \\(")
    message(FATAL_ERROR "the configure step failed without naming the DLL left out:\n${output}")
endif()
if(output MATCHES "linked \\(" OR output MATCHES "plain_c \\(")
    message(FATAL_ERROR "the configure step named a program that links the instances, or one linked as C:\n${output}")
endif()

configure_small_tree(OFF result output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "a tree whose C++ images all link the string instances did not configure:\n${output}")
endif()
message(STATUS "a C++ image left without the string instances stops the configure step, by name")
