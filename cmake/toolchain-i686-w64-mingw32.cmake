# Cross-compiles the 32-bit Windows programs with mingw-w64. Wine, which runs
# the tests, is looked for by the tests (cmake/QuorixTesting.cmake): the
# programs build without it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(QUORIX_MINGW_PREFIX i686-w64-mingw32)
find_program(QUORIX_MINGW_CC NAMES ${QUORIX_MINGW_PREFIX}-gcc-posix ${QUORIX_MINGW_PREFIX}-gcc)
find_program(QUORIX_MINGW_CXX NAMES ${QUORIX_MINGW_PREFIX}-g++-posix ${QUORIX_MINGW_PREFIX}-g++)
find_program(QUORIX_MINGW_WINDRES NAMES ${QUORIX_MINGW_PREFIX}-windres)
find_program(QUORIX_MINGW_STRIP NAMES ${QUORIX_MINGW_PREFIX}-strip)
foreach(tool QUORIX_MINGW_CC QUORIX_MINGW_CXX QUORIX_MINGW_WINDRES QUORIX_MINGW_STRIP)
    if(NOT ${tool})
        message(FATAL_ERROR "${tool} not found: install g++-mingw-w64-i686 and binutils-mingw-w64-i686 (./install.sh)")
    endif()
endforeach()

set(CMAKE_C_COMPILER ${QUORIX_MINGW_CC})
set(CMAKE_CXX_COMPILER ${QUORIX_MINGW_CXX})
set(CMAKE_RC_COMPILER ${QUORIX_MINGW_WINDRES})
# The zip's programs are stripped with it (cmake/Package.cmake).
set(CMAKE_STRIP ${QUORIX_MINGW_STRIP})
set(CMAKE_FIND_ROOT_PATH /usr/${QUORIX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# The .rc files are UTF-8; their German texts end up as Windows-1252.
set(CMAKE_RC_FLAGS_INIT "-c 65001")
