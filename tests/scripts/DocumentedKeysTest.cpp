// The default key bindings that README.md and the zip's LIESMICH.txt list are
// those of the settings table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "Settings.h"

namespace {

int DefaultScanCode(int keypadKey)
{
    char keyName[8];
    snprintf(keyName, sizeof(keyName), "key%X", keypadKey);
    for (const SettingEntry& entry : g_SettingsTable) {
        if (strcmp(entry.keyName, keyName) == 0) {
            return atoi(entry.defaultValue);
        }
    }
    ADD_FAILURE() << "no setting " << keyName;
    return -1;
}

std::string FieldOf(const std::string& line, char separator, int index)
{
    std::istringstream in(line);
    std::string field;
    for (int i = 0; i <= index; ++i) {
        if (!std::getline(in, field, separator)) {
            return std::string();
        }
    }
    const size_t first = field.find_first_not_of(' ');
    const size_t last = field.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : field.substr(first, last - first + 1);
}

// Keypad key -> scan code of the table rows that begin with one hex digit.
// README: "| K | PC key | SCAN | name |"; LIESMICH: "  K      PC key      SCAN".
std::map<int, int> DocumentedBindings(const char* path, bool markdown)
{
    std::ifstream file(path);
    EXPECT_TRUE(file) << path;
    std::map<int, int> bindings;
    std::string line;
    while (std::getline(file, line)) {
        std::string key;
        std::string scanCode;
        if (markdown) {
            key = FieldOf(line, '|', 1);
            scanCode = FieldOf(line, '|', 3);
        } else if (line.size() > 3 && line.compare(0, 2, "  ") == 0 && line[3] == ' ') {
            key = line.substr(2, 1);
            scanCode = line.substr(line.find_last_of(' ') + 1);
        }
        if (key.size() == 1 && isxdigit(static_cast<unsigned char>(key[0])) && !scanCode.empty() &&
            scanCode.find_first_not_of("0123456789") == std::string::npos) {
            bindings[static_cast<int>(strtol(key.c_str(), nullptr, 16))] = atoi(scanCode.c_str());
        }
    }
    return bindings;
}

class DocumentedKeysTest : public ::testing::TestWithParam<std::pair<const char*, bool>> {};

TEST_P(DocumentedKeysTest, ListsTheDefaultBindings)
{
    const std::map<int, int> bindings = DocumentedBindings(GetParam().first, GetParam().second);
    ASSERT_EQ(bindings.size(), 16u) << GetParam().first;
    for (const auto& binding : bindings) {
        EXPECT_EQ(binding.second, DefaultScanCode(binding.first)) << GetParam().first << ", keypad key " << binding.first;
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, DocumentedKeysTest,
                         ::testing::Values(std::make_pair(QUORIX_SOURCE_DIR "/README.md", true),
                                           std::make_pair(QUORIX_SOURCE_DIR "/cmake/LIESMICH.txt", false)));

} // namespace
