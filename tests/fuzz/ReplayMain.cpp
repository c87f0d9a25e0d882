// Runs a fuzz target over stored inputs, without libFuzzer: every file named
// on the command line, and every file in each directory named there, in name
// order. The normal test run replays the seed corpora this way.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FileContents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

int main(int argc, char* argv[])
{
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (fs::is_directory(argv[i])) {
            for (const fs::directory_entry& entry : fs::directory_iterator(argv[i])) {
                if (entry.is_regular_file()) {
                    inputs.push_back(entry.path());
                }
            }
        } else {
            inputs.emplace_back(argv[i]);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty()) {
        fprintf(stderr, "no inputs to replay\n");
        return 1;
    }
    for (const fs::path& input : inputs) {
        const std::optional<std::string> bytes = FileContents(input);
        if (!bytes) {
            fprintf(stderr, "cannot read %s\n", input.string().c_str());
        }
        // A block of exactly the input's size, so that a sanitizer sees a read
        // past it; a zero-size input is passed with a valid pointer, as
        // libFuzzer does.
        const std::string text = bytes.value_or("");
        const std::vector<uint8_t> data(text.begin(), text.end());
        static const uint8_t none = 0;
        LLVMFuzzerTestOneInput(data.empty() ? &none : data.data(), data.size());
    }
    printf("replayed %zu inputs\n", inputs.size());
    return 0;
}
