# The program's version resource: its values live here once, for the table
# that kvcore answers from and for the Windows resource of each executable.
set(KV_VERSION_LANGUAGE 0409)               # US English
set(KV_VERSION_CODEPAGE 04e4)               # Windows-1252
set(KV_VERSION_COMPANYNAME "kelvra.example")
set(KV_VERSION_INTERNALNAME "kelvraCan")
set(KV_VERSION_LEGALCOPYRIGHT "Copyright (C) 2026 kelvra.example")
set(KV_VERSION_ORIGINALFILENAME "kvcan.exe")
set(KV_VERSION_PRODUCTNAME "kelvraCan")
set(KV_VERSION_PRODUCTVERSION "1.0.0.0")

# kv_windows_resource(TARGET [ORIGINAL_FILENAME NAME])
# On Windows, compiles into the executable the version resource (the values
# above; the original file name as given), the program's icon and a manifest
# that runs it with the user's own rights (no folder redirection) and lets it
# open paths longer than 260 characters. Does nothing elsewhere.
function(kv_windows_resource target)
    if(NOT WIN32)
        return()
    endif()
    cmake_parse_arguments(ARG "" "ORIGINAL_FILENAME" "" ${ARGN})
    set(KV_RC_ORIGINALFILENAME "${KV_VERSION_ORIGINALFILENAME}")
    if(ARG_ORIGINAL_FILENAME)
        set(KV_RC_ORIGINALFILENAME "${ARG_ORIGINAL_FILENAME}")
    endif()
    string(REPLACE "." "," KV_RC_FILEVERSION "${PROJECT_VERSION}")
    string(REPLACE "." "," KV_RC_PRODUCTVERSION "${KV_VERSION_PRODUCTVERSION}")
    set(KV_RC_ICON "${PROJECT_SOURCE_DIR}/data/kvcan.ico")
    set(KV_RC_MANIFEST "${PROJECT_SOURCE_DIR}/cmake/kvcan.manifest")
    configure_file(${PROJECT_SOURCE_DIR}/cmake/kvcan.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc APPEND PROPERTY OBJECT_DEPENDS
                 ${KV_RC_ICON} ${KV_RC_MANIFEST})
endfunction()
