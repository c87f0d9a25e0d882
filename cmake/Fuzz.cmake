# QUORIX_FUZZ: the native build with clang (CC=clang CXX=clang++), every
# source instrumented for libFuzzer and built with AddressSanitizer and
# UndefinedBehaviorSanitizer; tests/fuzz then adds the libFuzzer programs.
# ./fuzz.sh configures such a build and runs them.
option(QUORIX_FUZZ "Build the libFuzzer targets (clang, with AddressSanitizer and UndefinedBehaviorSanitizer)" OFF)

if(QUORIX_FUZZ)
    if(QUORIX_WINDOWS OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "QUORIX_FUZZ is for the native build with clang: CC=clang CXX=clang++")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=address,undefined)
endif()
