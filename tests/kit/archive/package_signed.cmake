# The package step with a code-signing certificate: a throwaway self-signed one made here
# with openssl, and CPack packing the product tree's kit again into folders of the
# test's own: without a certificate, with it, and with it and a timestamp server on the
# loopback (timestamp_server.py, a throwaway authority of its own). Unsigned, the step
# says so and no image carries a signature; signed, every image's signature verifies
# against that certificate (and its timestamp against that authority), taking it off
# gives the unsigned image byte for byte, every other file is the same, and the kit
# README's check of the signatures passes as written. A certificate that cannot sign
# stops the step with a word why.
#   cmake -DCPACK=exe -DPRODUCT_DIR=dir -DWORK=dir -DVERSION=x -DOPENSSL=exe
#         -DOSSLSIGNCODE=exe -DPYTHON=exe -P package_signed.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../readme/readme_block.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK}
        OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed:\n${said}")
    endif()
endfunction()

# The password reaches openssl and the package step by the environment alone.
string(RANDOM LENGTH 24 password)
set(ENV{MIREL_SIGN_PASSWORD} ${password})
run(${OPENSSL} req -x509 -newkey rsa:2048 -nodes -keyout signer-key.pem -out ca.pem -days 2
    -subj "/CN=mirel3th throwaway signer" -addext extendedKeyUsage=codeSigning)
run(${OPENSSL} pkcs12 -export -inkey signer-key.pem -in ca.pem -out signer.pfx
    -passout env:MIREL_SIGN_PASSWORD)
run(${OPENSSL} req -x509 -newkey rsa:2048 -nodes -keyout tsa-key.pem -out tsa.pem -days 2
    -subj "/CN=mirel3th throwaway timestamps" -addext extendedKeyUsage=critical,timeStamping)
file(WRITE ${WORK}/tsa.cnf "[ tsa ]\ndefault_tsa = throwaway\n[ throwaway ]\n"
    "serial = ${WORK}/tsa-serial\nsigner_digest = sha256\ndefault_policy = 1.2.3.4.1\n"
    "digests = sha256\naccuracy = secs:1\ness_cert_id_alg = sha256\n")

# package(<name> <output variable> <status variable> [<wrapper>...]): the package step
# into WORK/<name>, run by the wrapper command when one is given.
function(package name said_variable status_variable)
    execute_process(
        COMMAND ${ARGN} ${CPACK} --config ${PRODUCT_DIR}/CPackConfig.cmake -D CPACK_PACKAGE_DIRECTORY=${WORK}/${name}
        WORKING_DIRECTORY ${WORK}
        OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE status)
    # CMake wraps the lines of a message.
    string(REGEX REPLACE "[ \n]+" " " said "${said}")
    set(${said_variable} "${said}" PARENT_SCOPE)
    set(${status_variable} ${status} PARENT_SCOPE)
endfunction()
set(archive_name mirel3th-${VERSION}-win32)
function(package_and_unpack name)
    package(${name} said status ${ARGN})
    set(archive ${WORK}/${name}/${archive_name}.zip)
    if(NOT status EQUAL 0 OR NOT EXISTS ${archive})
        message(FATAL_ERROR "no archive (cpack ended with ${status}):\n${said}")
    endif()
    set(said "${said}" PARENT_SCOPE)
    file(ARCHIVE_EXTRACT INPUT ${archive} DESTINATION ${WORK}/${name}/unpacked)
endfunction()

unset(ENV{MIREL_SIGN_PFX})
package_and_unpack(unsigned)
if(NOT said MATCHES "no code-signing certificate \\(MIREL_SIGN_PFX is not set\\): the images in the archive are unsigned")
    message(FATAL_ERROR "the unsigned package step does not say that it signs nothing:\n${said}")
endif()
set(unsigned ${WORK}/unsigned/unpacked/${archive_name})
file(GLOB_RECURSE unsigned_files LIST_DIRECTORIES false RELATIVE ${unsigned} ${unsigned}/*)
set(unsigned_images ${unsigned_files})
list(FILTER unsigned_images INCLUDE REGEX "\\.(dll|exe)$")
foreach(image IN LISTS unsigned_images)
    execute_process(COMMAND ${OSSLSIGNCODE} verify -in ${unsigned}/${image}
        OUTPUT_VARIABLE verified ERROR_VARIABLE verified RESULT_VARIABLE status)
    if(status EQUAL 0 OR NOT verified MATCHES "No signature found")
        message(FATAL_ERROR "the unsigned archive's ${image} is signed:\n${verified}")
    endif()
endforeach()
list(LENGTH unsigned_images images)

# check_signed(<name> <what the step says> <verify options> <what verify says>): the
# archive in WORK/<name> against the unsigned one.
function(check_signed name announced options confirmed)
    if(NOT said MATCHES "signed ${images} images with [^ ]*signer\\.pfx${announced}")
        message(FATAL_ERROR "${name}: the package step does not say that it signed the ${images} images${announced}:\n${said}")
    endif()
    set(signed ${WORK}/${name}/unpacked/${archive_name})
    file(GLOB_RECURSE signed_files LIST_DIRECTORIES false RELATIVE ${signed} ${signed}/*)
    if(NOT unsigned_files STREQUAL signed_files)
        message(FATAL_ERROR "${name}: the archive holds other files:\n${signed_files}\nthan the unsigned one:\n${unsigned_files}")
    endif()
    foreach(file IN LISTS signed_files)
        if(file IN_LIST unsigned_images)
            execute_process(COMMAND ${OSSLSIGNCODE} verify -CAfile ${WORK}/ca.pem ${options} -in ${signed}/${file}
                OUTPUT_VARIABLE verified ERROR_VARIABLE verified RESULT_VARIABLE status)
            if(NOT status EQUAL 0 OR NOT verified MATCHES "${confirmed}")
                message(FATAL_ERROR "${name}: the signature of ${file} does not verify:\n${verified}")
            endif()
            run(${OSSLSIGNCODE} remove-signature -in ${signed}/${file} -out ${WORK}/removed.image)
            set(compared ${WORK}/removed.image)
        else()
            set(compared ${signed}/${file})
        endif()
        execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${compared} ${unsigned}/${file}
            RESULT_VARIABLE differ)
        if(differ)
            message(FATAL_ERROR "${name}: ${file}, less any signature, is not the unsigned ${file}")
        endif()
        file(REMOVE ${WORK}/removed.image)
    endforeach()
endfunction()

set(ENV{MIREL_SIGN_PFX} ${WORK}/signer.pfx)
package_and_unpack(signed)
check_signed(signed "" "" "Signature verification: ok")
package_and_unpack(timestamped ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/timestamp_server.py ${OPENSSL} ${WORK} --)
check_signed(timestamped ", timestamped by http://127\\.0\\.0\\.1:[0-9]+/" "-TSA-CAfile;${WORK}/tsa.pem"
    "Timestamp Server Signature verification: ok.*Signature verification: ok")
set(signed ${WORK}/signed/unpacked/${archive_name})

# The README's check, in the signed kit's folder, with the authority it names there.
readme_block(${signed}/README.md "sh signed" "" check)
file(WRITE ${WORK}/check.sh "${check}")
file(COPY ${WORK}/ca.pem DESTINATION ${signed})
execute_process(COMMAND sh -e ${WORK}/check.sh WORKING_DIRECTORY ${signed}
    OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the README's check of the signatures fails:\n${check}\n${said}")
endif()

# Certificates that cannot sign: each case sets the environment, then the words the
# step must stop with.
set(cases
    "wrong_password|MIREL_SIGN_PASSWORD=not-${password}|osslsigncode could not sign "
    "no_password|MIREL_SIGN_PASSWORD|but MIREL_SIGN_PASSWORD is not set"
    "missing_file|MIREL_SIGN_PFX=${WORK}/missing.pfx|names ${WORK}/missing.pfx, which does not exist")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 name)
    list(GET case 1 setting)
    list(GET case 2 expected)
    set(ENV{MIREL_SIGN_PFX} ${WORK}/signer.pfx)
    set(ENV{MIREL_SIGN_PASSWORD} ${password})
    if(setting MATCHES "^([A-Z_]+)=(.*)$")
        set(ENV{${CMAKE_MATCH_1}} "${CMAKE_MATCH_2}")
    else()
        unset(ENV{${setting}})
    endif()
    package(${name} said status)
    if(status EQUAL 0 OR NOT said MATCHES "${expected}")
        message(FATAL_ERROR "${name}: the package step ended with ${status}, not with \"${expected}\":\n${said}")
    endif()
endforeach()
message(STATUS "${images} images signed, verified, and unsigned again as built")
