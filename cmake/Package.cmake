# The Windows zip: both programs, ready to run, a short German text on keys,
# menus and files (LIESMICH.txt), and the licence of the CHIP-8 database.
#
# cpack packs what has been built: its install step builds nothing, so that
# run.sh can build the two programs alone and pack them.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The zip's programs are stripped of their symbols and debug sections (less
# than half the size); the build tree keeps them for the debugger.
set(CPACK_STRIP_FILES ON)

# The text is kept as UTF-8 with LF line ends; the zip carries it in
# Windows-1252 with CR LF, the code page of the program's own German texts, so
# that any Windows editor shows it as the program shows its menus.
set(QUORIX_LIESMICH_SOURCE ${PROJECT_SOURCE_DIR}/cmake/LIESMICH.txt)
set(QUORIX_LIESMICH ${CMAKE_BINARY_DIR}/LIESMICH.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUORIX_LIESMICH_SOURCE})
execute_process(
    COMMAND iconv -f UTF-8 -t WINDOWS-1252 ${QUORIX_LIESMICH_SOURCE}
    OUTPUT_FILE ${CMAKE_BINARY_DIR}/LIESMICH-1252.txt
    RESULT_VARIABLE QUORIX_ICONV_RESULT)
if(NOT QUORIX_ICONV_RESULT EQUAL 0)
    message(FATAL_ERROR "cannot convert ${QUORIX_LIESMICH_SOURCE} to Windows-1252")
endif()
configure_file(${CMAKE_BINARY_DIR}/LIESMICH-1252.txt ${QUORIX_LIESMICH} @ONLY NEWLINE_STYLE CRLF)
install(FILES ${QUORIX_LIESMICH} DESTINATION .)
# The CHIP-8 database's licence travels with the rule sets made from its data.
install(FILES ${PROJECT_SOURCE_DIR}/emulator/rules/data/chip-8-database/LICENSE.md DESTINATION chip-8-database)
# The table of known programs holds the CHIP-8 archive's settings too, whose
# dedication to the public domain goes with them.
install(FILES ${PROJECT_SOURCE_DIR}/emulator/rules/data/chip8-archive/LICENSE.md DESTINATION chip8-archive)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Quorix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_FILE_NAME Quorix-${PROJECT_VERSION}-win32)
include(CPack)
