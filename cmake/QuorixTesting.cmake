# quorix_add_gtest(NAME [DISPLAY] SOURCES src... [LIBS lib...])
# A GoogleTest executable of the project, built for the current target and
# registered with CTest: natively by test discovery, for Windows under Wine.
# DISPLAY (Windows only): the program runs with an X display and a sound
# device of its own (wine-display.sh), for tests that open windows.
#
# quorix_wine_test(NAME...): tests of the current folder that run Windows
# programs get the tests' Wine prefix and runtime folder in their environment,
# after both are made and before the check of what the run left outside the
# build tree (the fixture wine).
#
# quorix_add_third_party(SOURCE BINARY): adds third-party code with its own
# compile flags, not the project's warnings and warnings as errors.
include(GoogleTest)
enable_testing()

function(quorix_add_third_party source binary)
    get_property(options DIRECTORY PROPERTY COMPILE_OPTIONS)
    set_property(DIRECTORY PROPERTY COMPILE_OPTIONS "")
    set(CMAKE_COMPILE_WARNING_AS_ERROR OFF)
    add_subdirectory(${source} ${binary} EXCLUDE_FROM_ALL)
    set_property(DIRECTORY PROPERTY COMPILE_OPTIONS "${options}")
endfunction()

function(quorix_wine_test)
    foreach(name ${ARGN})
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT ${QUORIX_WINE_ENVIRONMENT})
        set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED wine)
    endforeach()
endfunction()

if(QUORIX_WINDOWS)
    # GoogleTest from Debian's sources, built with the cross compiler.
    set(QUORIX_GTEST_SOURCE /usr/src/googletest CACHE PATH "The GoogleTest sources that the Windows build compiles")
    if(NOT EXISTS ${QUORIX_GTEST_SOURCE}/CMakeLists.txt)
        message(FATAL_ERROR "GoogleTest sources not found in ${QUORIX_GTEST_SOURCE}: "
            "the Windows tests build them with the cross compiler. Install the package googletest (./install.sh).")
    endif()
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    quorix_add_third_party(${QUORIX_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest)
    set(QUORIX_GTEST gtest gtest_main)

    # Wine is needed to run the tests, not to build: without it the programs build, and no test
    # is registered.
    find_program(QUORIX_WINE NAMES wine)
    if(QUORIX_WINE)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh)
    else()
        message(WARNING "wine not found: the Windows programs build, but their tests are not registered "
            "(they need wine and wine32:i386: ./install.sh)")
    endif()
    # The tests' prefix, and a runtime folder of their own: without one, the PulseAudio client
    # library that Wine's sound driver loads makes a folder in /tmp at every start.
    set(QUORIX_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
    set(QUORIX_RUNTIME_DIR ${CMAKE_BINARY_DIR}/runtime)
    set(QUORIX_WINE_START ${CMAKE_BINARY_DIR}/wine-tests-start.stamp)
    set(QUORIX_WINE_ENVIRONMENT "QUORIX_WINEPREFIX=${QUORIX_WINEPREFIX}" "XDG_RUNTIME_DIR=${QUORIX_RUNTIME_DIR}")
    if(QUORIX_WINE)
        # Before any Windows test: the runtime folder, the mark of the run's start and the prefix
        # (made once). After all of them: what the run left in /tmp.
        add_test(NAME wine_tests_start
            COMMAND sh -c "mkdir -p -m 700 \"$1\" && touch \"$2\"" sh ${QUORIX_RUNTIME_DIR} ${QUORIX_WINE_START})
        add_test(NAME wine_prefix COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR})
        set_tests_properties(wine_prefix PROPERTIES ENVIRONMENT "${QUORIX_WINE_ENVIRONMENT}" DEPENDS wine_tests_start)
        set_tests_properties(wine_tests_start wine_prefix PROPERTIES FIXTURES_SETUP wine)
        add_test(NAME wine_left_nothing_in_tmp
            COMMAND ${PROJECT_SOURCE_DIR}/cmake/pulse-leftovers.sh ${QUORIX_WINE_START} ${CMAKE_BINARY_DIR})
        set_tests_properties(wine_left_nothing_in_tmp PROPERTIES FIXTURES_CLEANUP wine)
    endif()
else()
    find_package(GTest)
    if(NOT GTest_FOUND)
        message(FATAL_ERROR "GoogleTest not found: the native tests need it. Install the package libgtest-dev (./install.sh).")
    endif()
    set(QUORIX_GTEST GTest::gtest GTest::gtest_main)
endif()

function(quorix_add_gtest name)
    cmake_parse_arguments(ARG "DISPLAY" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${QUORIX_GTEST})
    # The test's own sources without optimisation: the code under test keeps
    # its tree's flags, and the tables of cases compile in half the time.
    target_compile_options(${name} PRIVATE -O0)
    if(QUORIX_WINDOWS)
        # One Wine process per executable: starting Wine for every case costs more than the cases.
        if(ARG_DISPLAY)
            set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/cmake/wine-display.sh)
        endif()
        if(QUORIX_WINE)
            add_test(NAME ${name} COMMAND ${name})
            set_tests_properties(${name} PROPERTIES RESOURCE_LOCK wine)
            quorix_wine_test(${name})
        endif()
    else()
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
            PROPERTIES ENVIRONMENT "ASAN_OPTIONS=halt_on_error=1;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
    endif()
endfunction()
