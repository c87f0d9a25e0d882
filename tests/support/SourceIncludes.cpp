/*
 * Finds included headers by scanning source text line by line, without preprocessing, so an
 * include in a disabled #if block counts too. IncludedHeaders passes each line to IncludedHeader,
 * where an empty result means that the line includes nothing.
 */
#include "SourceIncludes.h"

#include <cctype>
#include <sstream>

std::string LowerCase(std::string text)
{
    for (char& c : text) {
        // tolower is undefined for negative values other than EOF, which a signed char can hold,
        // hence the cast.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string IncludedHeader(const std::string& line)
{
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') {
        return "";
    }
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) {
        return "";
    }
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (line[i] != '<' && line[i] != '"')) {
        return "";
    }
    const size_t end = line.find_first_of(">\"", i + 1);
    // For #include "Foo.h" the quotes are at 9 and 15, so 5 characters are taken; without a
    // closing mark, the rest of the line.
    return LowerCase(line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1));
}

std::vector<std::string> IncludedHeaders(const std::string& source)
{
    std::vector<std::string> headers;
    std::istringstream lines(source);
    std::string line;
    while (std::getline(lines, line)) {
        std::string header = IncludedHeader(line);
        if (!header.empty()) {
            headers.push_back(std::move(header));
        }
    }
    return headers;
}

std::vector<std::filesystem::path> SourcesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> sources;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp")) {
            sources.push_back(entry.path());
        }
    }
    // The iterator's order is unspecified; a caller that needs a stable one must sort.
    return sources;
}
