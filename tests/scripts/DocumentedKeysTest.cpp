// The key tables of README.md and the zip's LIESMICH.txt: the default bindings
// are those of the settings table, and the layout of the common assembler's
// games (its table and the [Input] block to paste) has the scan codes whose
// names in the key-name table are the keys it names.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FileContents.h"
#include "KeyNames.h"
#include "Settings.h"

namespace {

// The common assembler's layout: the PC keys row by row as on a US keyboard,
// and the keypad key that each one is.
const char COMMON_PC_KEYS[] = "1234QWERASDFZXCV";
const char COMMON_KEYPAD_KEYS[] = "123C456D789EA0BF";

int HexValue(char digit)
{
    return static_cast<int>(strtol(std::string(1, digit).c_str(), nullptr, 16));
}

const SettingEntry* InputSetting(int keypadKey)
{
    char keyName[8];
    snprintf(keyName, sizeof(keyName), "key%X", keypadKey);
    for (const SettingEntry& entry : g_SettingsTable) {
        if (strcmp(entry.section, "Input") == 0 && strcmp(entry.keyName, keyName) == 0) {
            return &entry;
        }
    }
    ADD_FAILURE() << "no setting " << keyName;
    return nullptr;
}

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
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
    return Trimmed(field);
}

bool IsNumber(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A document: README.md (markdown) or LIESMICH.txt (plain text, headings
// underlined with dashes).
struct Document {
    const char* path;
    bool markdown;
    const char* defaultsHeading;
    const char* commonHeading;
};

// The lines of the section under the heading, up to the next heading.
std::vector<std::string> Section(const Document& document, const std::string& heading)
{
    const std::optional<std::string> text = FileContents(document.path);
    EXPECT_TRUE(text) << document.path;
    const std::vector<std::string> lines = LinesOf(text.value_or(""));
    auto isHeading = [&](size_t i) {
        if (document.markdown) {
            return !lines[i].empty() && lines[i][0] == '#';
        }
        return i + 1 < lines.size() && !lines[i + 1].empty() &&
               lines[i + 1].find_first_not_of("-=") == std::string::npos;
    };
    auto headingText = [&](size_t i) { return document.markdown ? Trimmed(lines[i].substr(lines[i].find(' ') + 1)) : lines[i]; };
    std::vector<std::string> section;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (isHeading(i) && headingText(i) == heading) {
            for (size_t j = i + (document.markdown ? 1 : 2); j < lines.size() && !isHeading(j); ++j) {
                section.push_back(lines[j]);
            }
            return section;
        }
    }
    ADD_FAILURE() << document.path << " has no section " << heading;
    return section;
}

// A row of a key table: the keypad key, the PC key as written, the scan code
// and (README only) the name that Optionen shows.
struct KeyRow {
    int keypadKey;
    std::string pcKey;
    int scanCode;
    std::string name;
};

// The rows that begin with one hex digit. README: "| K | PC key | SCAN | name |";
// LIESMICH: "  K      PC key      SCAN".
std::vector<KeyRow> KeyRows(const Document& document, const std::vector<std::string>& section)
{
    std::vector<KeyRow> rows;
    for (const std::string& line : section) {
        KeyRow row;
        std::string key;
        std::string scanCode;
        if (document.markdown) {
            key = FieldOf(line, '|', 1);
            row.pcKey = FieldOf(line, '|', 2);
            scanCode = FieldOf(line, '|', 3);
            row.name = FieldOf(line, '|', 4);
        } else if (line.size() > 3 && line.compare(0, 2, "  ") == 0 && line[3] == ' ') {
            key = line.substr(2, 1);
            const size_t last = line.find_last_of(' ');
            row.pcKey = Trimmed(line.substr(3, last - 3));
            scanCode = line.substr(last + 1);
        }
        if (key.size() == 1 && isxdigit(static_cast<unsigned char>(key[0])) && IsNumber(scanCode)) {
            row.keypadKey = HexValue(key[0]);
            row.scanCode = atoi(scanCode.c_str());
            rows.push_back(row);
        }
    }
    return rows;
}

// The key letters and digits that a PC key column names, lower case: "Z (Y on
// a German keyboard)" names z and y.
std::set<std::string> NamedKeys(const std::string& pcKey)
{
    std::set<std::string> keys;
    for (size_t i = 0; i < pcKey.size(); ++i) {
        const bool alone = (i == 0 || !isalnum(static_cast<unsigned char>(pcKey[i - 1]))) &&
                           (i + 1 == pcKey.size() || !isalnum(static_cast<unsigned char>(pcKey[i + 1])));
        if (alone && isalnum(static_cast<unsigned char>(pcKey[i]))) {
            keys.insert(std::string(1, static_cast<char>(tolower(static_cast<unsigned char>(pcKey[i])))));
        }
    }
    return keys;
}

// The [Input] block of the section: keypad key -> scan code, in file order.
std::vector<std::pair<int, int>> InputBlock(const std::vector<std::string>& section)
{
    std::vector<std::pair<int, int>> block;
    bool inside = false;
    for (const std::string& line : section) {
        const std::string text = Trimmed(line);
        if (text == "[Input]") {
            EXPECT_FALSE(inside) << "two [Input] blocks";
            inside = true;
            continue;
        }
        if (!inside) {
            continue;
        }
        const size_t equals = text.find('=');
        if (text.compare(0, 3, "key") != 0 || equals != 4 || !isxdigit(static_cast<unsigned char>(text[3])) ||
            !IsNumber(text.substr(equals + 1))) {
            break;
        }
        const int keypadKey = HexValue(text[3]);
        const SettingEntry* setting = InputSetting(keypadKey);
        // The names as Quorix writes them: key0..keyF, upper-case digits.
        EXPECT_TRUE(setting != nullptr && text.compare(0, 4, setting->keyName) == 0) << text;
        block.emplace_back(keypadKey, atoi(text.c_str() + equals + 1));
    }
    return block;
}

void PrintTo(const Document& document, std::ostream* out)
{
    *out << document.path;
}

class DocumentedKeysTest : public ::testing::TestWithParam<Document> {};

TEST_P(DocumentedKeysTest, ListsTheDefaultBindings)
{
    const Document& document = GetParam();
    const std::vector<KeyRow> rows = KeyRows(document, Section(document, document.defaultsHeading));
    ASSERT_EQ(rows.size(), 16u) << document.path;
    std::set<int> keys;
    for (const KeyRow& row : rows) {
        keys.insert(row.keypadKey);
        const SettingEntry* setting = InputSetting(row.keypadKey);
        ASSERT_NE(setting, nullptr);
        EXPECT_EQ(row.scanCode, atoi(setting->defaultValue)) << document.path << ", keypad key " << row.keypadKey;
        if (document.markdown) {
            EXPECT_EQ(row.name, g_KeyNames[row.scanCode]) << document.path << ", keypad key " << row.keypadKey;
        }
    }
    EXPECT_EQ(keys.size(), 16u) << document.path;
}

TEST_P(DocumentedKeysTest, ListsTheCommonAssemblersLayout)
{
    const Document& document = GetParam();
    const std::vector<std::string> section = Section(document, document.commonHeading);
    const std::vector<KeyRow> rows = KeyRows(document, section);
    ASSERT_EQ(rows.size(), 16u) << document.path;
    std::map<int, int> table;
    for (size_t i = 0; i < rows.size(); ++i) {
        const KeyRow& row = rows[i];
        SCOPED_TRACE(std::string(document.path) + ", row of PC key " + row.pcKey);
        EXPECT_EQ(row.keypadKey, HexValue(COMMON_KEYPAD_KEYS[i]));
        ASSERT_TRUE(row.scanCode >= 0 && row.scanCode < 256);
        // The column names the layout's key of a US keyboard and the name of
        // the scan code in the key-name table (the key of a German keyboard),
        // and no other key.
        const std::set<std::string> expected = {std::string(1, static_cast<char>(tolower(COMMON_PC_KEYS[i]))),
                                                g_KeyNames[row.scanCode]};
        EXPECT_EQ(NamedKeys(row.pcKey), expected) << "scan code " << row.scanCode;
        if (document.markdown) {
            EXPECT_EQ(row.name, g_KeyNames[row.scanCode]);
        }
        table[row.keypadKey] = row.scanCode;
    }
    ASSERT_EQ(table.size(), 16u) << document.path;

    // The block to paste binds every keypad key, in the file's order, to the
    // scan code of the table.
    const std::vector<std::pair<int, int>> block = InputBlock(section);
    ASSERT_EQ(block.size(), 16u) << document.path;
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(block[k].first, k) << document.path;
        EXPECT_EQ(block[k].second, table[block[k].first]) << document.path << ", key" << std::hex << std::uppercase << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, DocumentedKeysTest,
    ::testing::Values(Document{QUORIX_SOURCE_DIR "/README.md", true, "The keypad",
                               "Keys for games made with the common assembler"},
                      Document{QUORIX_SOURCE_DIR "/cmake/LIESMICH.txt", false, "Tasten",
                               "Tasten f\xc3\xbcr Spiele des g\xc3\xa4ngigen Assemblers"}),
    [](const ::testing::TestParamInfo<Document>& info) { return info.param.markdown ? "Readme" : "Liesmich"; });

} // namespace
