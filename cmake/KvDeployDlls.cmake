# Run at install time (cmake/KvWindows.cmake): copies into the install folder
# every DLL that the given programs and plugins import, directly or through
# another DLL, found in KV_DLL_FOLDERS; DLLs found there are Windows' own.
# (CMake's file(GET_RUNTIME_DEPENDENCIES) lower-cases the names it reads and
# so misses "Qt6Core.dll" on a case-sensitive file system.)
#
# In: KV_BINARIES, KV_DLL_FOLDERS, KV_OBJDUMP; CMAKE_INSTALL_PREFIX.
set(pending ${KV_BINARIES})
set(seen)
while(pending)
    list(POP_FRONT pending binary)
    execute_process(COMMAND ${KV_OBJDUMP} -p ${binary} OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
    foreach(import IN LISTS imports)
        string(REPLACE "DLL Name: " "" dll "${import}")
        string(TOLOWER "${dll}" key)
        list(FIND seen "${key}" known)
        if(known GREATER -1)
            continue()
        endif()
        list(APPEND seen ${key})
        foreach(folder IN LISTS KV_DLL_FOLDERS)
            if(EXISTS "${folder}/${dll}")
                file(INSTALL "${folder}/${dll}" DESTINATION "${CMAKE_INSTALL_PREFIX}")
                list(APPEND pending "${folder}/${dll}")
                break()
            endif()
        endforeach()
    endforeach()
endwhile()
