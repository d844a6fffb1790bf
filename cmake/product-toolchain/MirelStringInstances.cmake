# The shipped toolchain's own instances of the C++ library's strings (string_instances.cpp,
# cow_string_instances.cpp), which every C++ program and DLL of the product tree links:
# README.md beside this file says why.
#   mirel_string_instances(<target>)
# Call it where the target is defined. In a tree of another toolchain it does nothing. At
# the end of the configure step the product tree fails when a C++ program or DLL of it
# did not call it.
include_guard(GLOBAL)

function(mirel_string_instances target)
    if(MIREL_PRODUCT_TOOLCHAIN_DIR)
        target_link_libraries(${target} PRIVATE mirel_string_instances)
        set_property(TARGET ${target} PROPERTY MIREL_STRING_INSTANCES ON)
    endif()
endfunction()

if(NOT MIREL_PRODUCT_TOOLCHAIN_DIR)
    return()
endif()

add_library(mirel_string_instances OBJECT
    ${CMAKE_CURRENT_LIST_DIR}/string_instances.cpp ${CMAKE_CURRENT_LIST_DIR}/cow_string_instances.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/cow_string_instances.cpp
    PROPERTIES COMPILE_DEFINITIONS _GLIBCXX_USE_CXX11_ABI=0)

# Reads every folder's targets, changing none: a program or DLL with C++ sources that is
# not linked as C (as the development component is, without the C++ library) must have
# called mirel_string_instances().
function(mirel_find_images_without_instances directory)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(language ${target} LINKER_LANGUAGE)
        get_target_property(sources ${target} SOURCES)
        get_target_property(linked ${target} MIREL_STRING_INSTANCES)
        if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY)$" AND NOT language STREQUAL "C"
                AND sources MATCHES "\\.cpp(;|$)" AND NOT linked)
            set_property(GLOBAL APPEND PROPERTY MIREL_IMAGES_WITHOUT_INSTANCES "${target} (${directory})")
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        mirel_find_images_without_instances(${subdirectory})
    endforeach()
endfunction()

function(mirel_check_string_instances)
    mirel_find_images_without_instances(${PROJECT_SOURCE_DIR})
    get_property(missing GLOBAL PROPERTY MIREL_IMAGES_WITHOUT_INSTANCES)
    if(missing)
        list(JOIN missing "\n  " missing)
        message(FATAL_ERROR "C++ programs and DLLs that do not link the toolchain's string instances; "
            "call mirel_string_instances(<target>) where each is defined "
            "(cmake/product-toolchain/README.md says why):\n  ${missing}")
    endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL mirel_check_string_instances)
