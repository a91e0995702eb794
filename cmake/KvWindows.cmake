# The Windows build: kvcan.exe and kvcan-convert.exe with everything they load
# in one folder, the layout of the portable zip and of the installed program:
#
#   kvcan.exe, kvcan-convert.exe, the DLLs they import (Qt, ICU, libcurl,
#   zlib, the compiler's runtime), platforms/qwindows.dll,
#   styles/qwindowsvistastyle.dll, translations/qtbase_de.qm, README.md,
#   LICENSE.txt
#
# The DLLs are found by following the import tables from the two programs
# and the plugins, so nothing is shipped that nothing loads.

set(KV_WINDOWS_DLL_FOLDERS
    ${QT6_INSTALL_PREFIX}/bin
    /usr/x86_64-w64-mingw32/lib
    /usr/lib/gcc/x86_64-w64-mingw32/12-posix)

# The plugins Qt loads at run time, which no import table names.
set(KV_WINDOWS_PLUGINS
    platforms/qwindows.dll
    styles/qwindowsvistastyle.dll)

foreach(plugin IN LISTS KV_WINDOWS_PLUGINS)
    get_filename_component(folder ${plugin} DIRECTORY)
    install(FILES ${QT6_INSTALL_PREFIX}/plugins/${plugin} DESTINATION ${folder})
endforeach()

# Qt's own German texts (file dialogs, standard buttons), the same file on
# every platform; the program looks for it in translations/ beside itself.
find_file(KV_QTBASE_DE qtbase_de.qm PATHS /usr/share/qt6/translations NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
install(FILES ${KV_QTBASE_DE} DESTINATION translations)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

# The DLLs, resolved at install time with the cross toolchain's objdump.
# Windows' own DLLs (system32) are not found in these folders and stay out.
find_program(KV_MINGW_OBJDUMP x86_64-w64-mingw32-objdump REQUIRED)
list(TRANSFORM KV_WINDOWS_PLUGINS PREPEND "${QT6_INSTALL_PREFIX}/plugins/" OUTPUT_VARIABLE plugin_files)
install(CODE "
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND \"${KV_MINGW_OBJDUMP}\")
    file(GET_RUNTIME_DEPENDENCIES
        EXECUTABLES \"$<TARGET_FILE:kvcan>\" \"$<TARGET_FILE:kvcan-convert>\"
        MODULES ${plugin_files}
        RESOLVED_DEPENDENCIES_VAR dlls
        UNRESOLVED_DEPENDENCIES_VAR system_dlls
        DIRECTORIES ${KV_WINDOWS_DLL_FOLDERS})
    foreach(dll IN LISTS dlls)
        file(INSTALL \"\${dll}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}\")
    endforeach()
")
