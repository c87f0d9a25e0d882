/*
 * Reads a file whole in chunks, an unopenable one staying distinct from an empty one, and splits
 * text at a given line end.
 */
#include "FileContents.h"

#include <cstdio>

std::optional<std::string> FileContents(const std::filesystem::path& path, FileMode mode)
{
    FILE* file = fopen(path.string().c_str(), mode == FileMode::Binary ? "rb" : "r");
    if (!file) {
        return std::nullopt;
    }
    std::string bytes;
    char chunk[65536];
    size_t count;
    while ((count = fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.append(chunk, count);
    }
    fclose(file);
    return bytes;
}

std::vector<std::string> LinesOf(const std::string& text, const std::string& lineEnd)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find(lineEnd, start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // For "a\nb\n" start goes 0, 2, 4; 4 is the size, so no empty third line follows.
        start = end + lineEnd.size();
    }
    return lines;
}
