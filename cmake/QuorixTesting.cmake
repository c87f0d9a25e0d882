# quorix_add_gtest(NAME [DISPLAY] SOURCES src... [LIBS lib...])
# A GoogleTest executable of the project, built for the current target and
# registered with CTest: natively by test discovery, for Windows under Wine.
# DISPLAY (Windows only): the program runs with an X display and a sound
# device of its own (wine-display.sh), for tests that open windows.
include(GoogleTest)
enable_testing()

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
    add_subdirectory(${QUORIX_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    set(QUORIX_GTEST gtest gtest_main)
    # The prefix is made once, before any Windows test runs.
    add_test(NAME wine_prefix COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR})
    set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine)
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
    if(QUORIX_WINDOWS)
        # One Wine process per executable: starting Wine for every case costs more than the cases.
        if(ARG_DISPLAY)
            set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/cmake/wine-display.sh)
        endif()
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine RESOURCE_LOCK wine)
    else()
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
            PROPERTIES ENVIRONMENT "ASAN_OPTIONS=halt_on_error=1;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
    endif()
endfunction()
