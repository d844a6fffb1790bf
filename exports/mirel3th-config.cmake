# find_package(mirel3th CONFIG): the imported target mirel3th::mirel3th, with the DLL,
# its import library, the include folder and oleaut32 (callers free GetUserInfo's string
# with SysFreeString).
include(${CMAKE_CURRENT_LIST_DIR}/mirel3th-targets.cmake)

# An MSVC-style linker (MSVC's link, lld-link) gets the import library made for it, and
# no oleaut32 from here: CMake's standard libraries for these linkers already name
# oleaut32.lib, and a build without the Windows SDK names its own OLE Automation import
# library among them, which a second "oleaut32.lib" on the command line would not find.
if(MSVC)
    get_filename_component(_mirel3th_lib ${CMAKE_CURRENT_LIST_DIR}/../../mirel3th.lib ABSOLUTE)
    get_target_property(_mirel3th_configs mirel3th::mirel3th IMPORTED_CONFIGURATIONS)
    foreach(_mirel3th_config IN LISTS _mirel3th_configs)
        set_property(TARGET mirel3th::mirel3th PROPERTY IMPORTED_IMPLIB_${_mirel3th_config} ${_mirel3th_lib})
    endforeach()
    set_property(TARGET mirel3th::mirel3th PROPERTY INTERFACE_LINK_LIBRARIES "")
    unset(_mirel3th_lib)
    unset(_mirel3th_config)
    unset(_mirel3th_configs)
endif()
