# Installs the product tree as an add-on developer gets it, into a folder emptied first
# together with everything the kit tests built against the previous install.
#   cmake -DPRODUCT=build-tree -DWORK=dir -DKIT=dir-inside-WORK -P install_kit.cmake
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${PRODUCT} --prefix ${KIT}
    COMMAND_ERROR_IS_FATAL ANY)
