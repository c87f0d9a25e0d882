#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Whole files read back by the tests, the fuzz replay and the checks of the
// project's own files. No test framework here: the fuzz programs use it too.

enum class FileMode {
    Binary, // the bytes as they are
    Text,   // as a C text stream reads them: on Windows CR LF becomes LF
};

// The whole content of the file; nothing when it cannot be opened.
std::optional<std::string> FileContents(const std::filesystem::path& path, FileMode mode = FileMode::Binary);

// The lines of a text without their line ends (by default '\n', a '\r'
// before it staying), as std::getline splits them: a last line without a line
// end counts, an empty text has none.
std::vector<std::string> LinesOf(const std::string& text, const std::string& lineEnd = "\n");
