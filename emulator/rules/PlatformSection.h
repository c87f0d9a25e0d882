#pragma once

#include <cstddef>
#include <cstdint>

// The [Platform] section of a settings file read as its lines stand, for what
// the profile functions pass over without a word: a line of the section that
// is no KEY=VALUE, a second [Platform] section, and a file that is no text.
// The keys themselves are read through the profile functions, as every
// other setting (emulator/shell/SettingsFile.cpp).

enum class PlatformSectionFault {
    None,
    NotText,        // NUL bytes in a file that does not begin with a UTF-16 byte order mark
    BadLine,        // a line of the section without "=", or with nothing before it
    SecondSection,  // the header of a second [Platform] section
};

constexpr size_t PLATFORM_LINE_SIZE = 256;

struct PlatformSectionCheck {
    PlatformSectionFault fault;
    // The line at fault without the blanks around it, cut to fit; characters
    // of a UTF-16 file beyond U+00FF as "?".
    char line[PLATFORM_LINE_SIZE];
};

// The first fault of the file's bytes, in the order of its lines. Lines end
// with a line feed; blanks around a line, blank lines and comments (";" first)
// are passed over, and a header is "[" NAME "]", NAME in any case, as the
// profile functions take them. A file that begins with a UTF-8 byte order
// mark is read without it, one with a UTF-16 mark of either order as UTF-16.
PlatformSectionCheck CheckPlatformSection(const uint8_t* bytes, size_t size);
