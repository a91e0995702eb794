# kv_add_test(NAME SOURCES ... [LIBS ...])
# One Qt Test executable per area, registered with CTest. Every test runs on
# the offscreen platform with a fixed locale, so results do not depend on the
# desktop or the language settings of whoever runs them.
function(kv_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE kvtestcommon ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=C.UTF-8;LANGUAGE=;TZ=UTC;QT_LOGGING_RULES=qt.qpa.*=false"
        TIMEOUT 300)
endfunction()
