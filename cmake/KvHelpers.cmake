# kv_add_test(NAME [GUI] [BASE LIBRARY] SOURCES ... [LIBS ...]
#             [PROGRAMS MACRO=TARGET ...] [NOT_ON_WINDOWS REASON] [RUNNER SCRIPT])
# One Qt Test executable per area, registered with CTest. A test links the
# core layer only, unless GUI says that it shows widgets; BASE names a lower
# layer's test library (kvtestdownload) for a test of that layer alone. PROGRAMS names the
# programs of the build a test runs: each is built first and its path given
# to the test as the macro. NOT_ON_WINDOWS leaves a test out of the Windows
# build, for the reason given: what it checks has no meaning there (the
# README lists them). The Windows build runs its tests under Wine
# (scripts/wine-test). RUNNER names a script that runs the test in a setting
# of its own (scripts/with-atspi). Every other test runs on
# the offscreen platform with a fixed locale, so results do not depend on the
# desktop or the language settings of whoever runs them. In a sanitizer build
# any report, leaks included, fails the test; tests/lsan.supp names the few
# leaks of third-party libraries that are not ours to fix.
function(kv_add_test name)
    cmake_parse_arguments(ARG "GUI" "BASE;NOT_ON_WINDOWS;RUNNER" "SOURCES;LIBS;PROGRAMS" ${ARGN})
    if(WIN32 AND ARG_NOT_ON_WINDOWS)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_BASE)
        target_link_libraries(${name} PRIVATE ${ARG_BASE} ${ARG_LIBS})
    elseif(ARG_GUI)
        target_link_libraries(${name} PRIVATE kvtestgui ${ARG_LIBS})
    else()
        target_link_libraries(${name} PRIVATE kvtestcore ${ARG_LIBS})
    endif()
    foreach(program IN LISTS ARG_PROGRAMS)
        string(REPLACE "=" ";" pair ${program})
        list(GET pair 0 macro)
        list(GET pair 1 target)
        add_dependencies(${name} ${target})
        target_compile_definitions(${name} PRIVATE ${macro}="$<TARGET_FILE:${target}>")
    endforeach()
    # The tests read the version resource of their own executable, as the
    # program does.
    kv_windows_resource(${name})
    if(WIN32 AND CMAKE_CROSSCOMPILING)
        add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-test $<TARGET_FILE:${name}>)
    elseif(ARG_RUNNER)
        add_test(NAME ${name} COMMAND ${ARG_RUNNER} $<TARGET_FILE:${name}>)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    set(env "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=C.UTF-8;LANGUAGE=;TZ=UTC;QT_LOGGING_RULES=qt.qpa.*=false")
    # A test's files need not survive a power cut: with libeatmydata the
    # syncs of every save (the atomic replace, the settings) return at once,
    # so a test waits on its own work, not on the disk. Not with the
    # sanitizers, whose runtime must be the first library loaded.
    if(NOT WIN32 AND NOT KV_SANITIZE)
        find_library(KV_EATMYDATA NAMES eatmydata)
        if(KV_EATMYDATA)
            list(APPEND env "LD_PRELOAD=${KV_EATMYDATA}")
        endif()
    endif()
    if(KV_SANITIZE)
        list(APPEND env
            "ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1"
            "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
            "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
    endif()
    # Under Wine a test takes several times as long as on Linux.
    if(WIN32 AND CMAKE_CROSSCOMPILING)
        set(timeout 900)
    else()
        set(timeout 300)
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${timeout})
    # "ctest -L gui" (and scripts/test-walltime -L gui) picks the tests that
    # show windows.
    if(ARG_GUI)
        set_tests_properties(${name} PROPERTIES LABELS gui)
    endif()
endfunction()

# kv_install_gzipped(TARGET DESTINATION dir FILES file...)
# Compresses each file into the build folder and installs the compressed
# copy, as Debian keeps manual pages and changelogs. "gzip -n" leaves out the
# name and time stamp, so that every build gives the same bytes.
function(kv_install_gzipped target)
    cmake_parse_arguments(ARG "" "DESTINATION" "FILES" ${ARGN})
    set(outputs)
    foreach(file IN LISTS ARG_FILES)
        set(output ${CMAKE_CURRENT_BINARY_DIR}/${file}.gz)
        add_custom_command(OUTPUT ${output}
            COMMAND gzip -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/${file} > ${output}
            DEPENDS ${file}
            VERBATIM)
        list(APPEND outputs ${output})
    endforeach()
    add_custom_target(${target} ALL DEPENDS ${outputs})
    install(FILES ${outputs} DESTINATION ${ARG_DESTINATION})
endfunction()
