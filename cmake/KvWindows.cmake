# The Windows build: kvcan.exe and kvcan-convert.exe with everything they load
# in one folder, the layout of the portable zip and of the installed program:
#
#   kvcan.exe, kvcan-convert.exe, the DLLs they import (Qt, ICU, libcurl,
#   libxlsxwriter, zlib, the compiler's runtime), platforms/qwindows.dll,
#   styles/qwindowsvistastyle.dll, sqldrivers/qsqlite.dll (the marks),
#   translations/qtbase_de.qm, README.md, LICENSE.txt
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
    styles/qwindowsvistastyle.dll
    sqldrivers/qsqlite.dll)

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

# The DLLs, resolved at install time from the import tables with the cross
# toolchain's objdump.
find_program(KV_MINGW_OBJDUMP x86_64-w64-mingw32-objdump REQUIRED)
list(TRANSFORM KV_WINDOWS_PLUGINS PREPEND "${QT6_INSTALL_PREFIX}/plugins/" OUTPUT_VARIABLE plugin_files)
install(CODE "
    set(KV_BINARIES \"$<TARGET_FILE:kvcan>;$<TARGET_FILE:kvcan-convert>;${plugin_files}\")
    set(KV_DLL_FOLDERS \"${KV_WINDOWS_DLL_FOLDERS}\")
    set(KV_OBJDUMP \"${KV_MINGW_OBJDUMP}\")
    include(\"${CMAKE_CURRENT_LIST_DIR}/KvDeployDlls.cmake\")
")
