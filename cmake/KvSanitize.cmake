# Sanitizer and fuzzing builds.
#
# KV_SANITIZE instruments everything we compile (libraries, executables,
# tests) with AddressSanitizer and UndefinedBehaviorSanitizer. Undefined
# behaviour is not recoverable, so any report ends the process and fails the
# test that caused it. Qt itself stays uninstrumented.
#
# KV_FUZZ builds the libFuzzer targets in fuzz/. It needs clang and implies
# KV_SANITIZE (for this configuration only, the cache keeps the user's
# choice), so that everything linking the instrumented kvcore links the
# sanitizer runtimes too.
option(KV_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(KV_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(KV_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "KV_FUZZ needs clang (libFuzzer), not ${CMAKE_CXX_COMPILER_ID}: "
                            "configure with -DCMAKE_CXX_COMPILER=clang++-14")
    endif()
    set(KV_SANITIZE ON)
endif()

if(KV_SANITIZE)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        message(FATAL_ERROR "KV_SANITIZE needs g++ or clang++")
    endif()
    set(KV_SANITIZERS address,undefined)
    add_compile_options(-fsanitize=${KV_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${KV_SANITIZERS})
endif()
