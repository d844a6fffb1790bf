# Warnings for our own targets; third-party code (GoogleTest) is added without them.
function(mirel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
        -Wno-sign-conversion)
endfunction()
