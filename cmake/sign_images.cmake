# Run by CPack after it staged the kit and before it packs it (CPACK_PRE_BUILD_SCRIPTS):
# signs every image of the staged kit with Authenticode when a code-signing certificate
# is given, by these environment variables of the package step:
#   MIREL_SIGN_PFX        the certificate and its private key, a PKCS#12 (.pfx) file
#   MIREL_SIGN_PASSWORD   its password (empty for none); it reaches osslsigncode on its
#                         standard input, never on a command line
#   MIREL_SIGN_TIMESTAMP  optional: the address of an RFC 3161 timestamp server
# Without MIREL_SIGN_PFX the images stay unsigned, and the step says so.
#
# Signing is the last change to an image: the build tree's images, and the unsigned
# archive made from them, stay the same bytes wherever they are built.
set(staged ${CPACK_TEMPORARY_DIRECTORY})
if("$ENV{MIREL_SIGN_PFX}" STREQUAL "")
    message(STATUS "mirel3th: no code-signing certificate (MIREL_SIGN_PFX is not set): the "
        "images in the archive are unsigned")
    return()
endif()
set(pfx $ENV{MIREL_SIGN_PFX})
if(NOT DEFINED ENV{MIREL_SIGN_PASSWORD})
    message(FATAL_ERROR "mirel3th: MIREL_SIGN_PFX names ${pfx}, but MIREL_SIGN_PASSWORD is not "
        "set: set it to the certificate's password, empty for none")
endif()
if(NOT EXISTS ${pfx})
    message(FATAL_ERROR "mirel3th: MIREL_SIGN_PFX names ${pfx}, which does not exist")
endif()
if(NOT CPACK_MIREL_OSSLSIGNCODE)
    message(FATAL_ERROR "mirel3th: signing needs osslsigncode (Debian's package osslsigncode), "
        "which the build tree did not find: install it and configure the tree again")
endif()
set(timestamp "")
if(NOT "$ENV{MIREL_SIGN_TIMESTAMP}" STREQUAL "")
    set(timestamp -ts $ENV{MIREL_SIGN_TIMESTAMP})
endif()

file(GLOB_RECURSE images LIST_DIRECTORIES false RELATIVE ${staged} ${staged}/*.dll ${staged}/*.exe)
list(SORT images)
foreach(image IN LISTS images)
    set(unsigned ${staged}/${image}.unsigned)
    file(RENAME ${staged}/${image} ${unsigned})
    # The shell's own printf hands the password over a pipe: no process is started with
    # it among its arguments.
    execute_process(
        COMMAND sh -c "printf %s \"$MIREL_SIGN_PASSWORD\" | exec \"$@\"" sign
            ${CPACK_MIREL_OSSLSIGNCODE} sign -pkcs12 ${pfx} -readpass /dev/stdin -h sha256
            -n ${CPACK_PACKAGE_NAME} ${timestamp} -in ${unsigned} -out ${staged}/${image}
        OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "mirel3th: osslsigncode could not sign ${image}:\n${said}")
    endif()
    file(REMOVE ${unsigned})
endforeach()
list(LENGTH images count)
if(timestamp)
    set(timestamped ", timestamped by $ENV{MIREL_SIGN_TIMESTAMP}")
endif()
message(STATUS "mirel3th: signed ${count} images with ${pfx}${timestamped}")
