# THIRD-PARTY-NOTICES.md names every file of another project that an image of the
# unpacked archive links statically, as the image's PDB lists them (its modules' object
# files and libraries given by a whole path): each by its name in backquotes, but for
# the import library lib<name>.a of a DLL <name>.dll that the image imports, which
# holds nothing but the stubs of the imports.
#   cmake -DKIT=dir -DPRODUCT_DIR=dir -DPDBUTIL=exe -DOBJDUMP=exe -P check_notices.cmake
# The PDBs of the programs and the component are the product tree's: the kit ships the
# DLL's alone.
file(READ ${KIT}/THIRD-PARTY-NOTICES.md notices)
file(GLOB_RECURSE images RELATIVE ${KIT} ${KIT}/bin/*.dll ${KIT}/bin/*.exe ${KIT}/dev/*.dll ${KIT}/dev/*.exe)
if(NOT images)
    message(FATAL_ERROR "${KIT} holds no images")
endif()
set(unnamed "")
foreach(image IN LISTS images)
    string(REGEX REPLACE "^[^/]+/(.*)\\.(dll|exe)$" "${PRODUCT_DIR}/bin/\\1.pdb" pdb ${image})
    execute_process(COMMAND ${PDBUTIL} dump --modules ${pdb}
        OUTPUT_VARIABLE modules ERROR_VARIABLE modules COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${OBJDUMP} -p ${KIT}/${image}
        OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
    string(TOLOWER "${headers}" headers)
    string(REGEX MATCHALL "[Oo]bj: `/[^`]+`" linked "${modules}")
    list(REMOVE_DUPLICATES linked)
    foreach(entry IN LISTS linked)
        string(REGEX REPLACE "^.*/([^/`]+)`$" "\\1" name "${entry}")
        string(FIND "${notices}" "`${name}`" named)
        set(imported -1)
        string(TOLOWER "${name}" lower)
        if(lower MATCHES "^lib(.+)\\.a$")
            string(FIND "${headers}" "dll name: ${CMAKE_MATCH_1}.dll\n" imported)
        endif()
        if(named EQUAL -1 AND imported EQUAL -1)
            list(APPEND unnamed "${image}: ${name}")
        endif()
    endforeach()
endforeach()
if(unnamed)
    list(REMOVE_DUPLICATES unnamed)
    string(REPLACE ";" "\n  " unnamed "${unnamed}")
    message(FATAL_ERROR "THIRD-PARTY-NOTICES.md does not name what these images link:\n  ${unnamed}")
endif()
list(LENGTH images count)
message(STATUS "THIRD-PARTY-NOTICES.md names what each of the ${count} images links of other projects")
