#pragma once

#include <filesystem>
#include <string>
#include <vector>

// What the project's sources include, for the tests that check how the parts
// meet: read from the text, as written.

// Headers are compared in lower case, as the Windows file system names them.
std::string LowerCase(std::string text);

// The header named by an #include line, in lower case; empty for other lines.
std::string IncludedHeader(const std::string& line);

// Every header that the source text includes, in order, in lower case.
std::vector<std::string> IncludedHeaders(const std::string& source);

// The .h and .cpp files in the folder and its subfolders.
std::vector<std::filesystem::path> SourcesIn(const std::filesystem::path& folder);
