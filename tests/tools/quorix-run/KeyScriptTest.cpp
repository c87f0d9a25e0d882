// --keys and --keymap: the key script and the names of the keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuorixRunSupport.h"

namespace {

using StateLayout::At;

// The wait of FX0A fetches nothing until the key goes down at the start of
// tick 3. Empty lines, lines of blanks and comments, at the start of a line
// or after blanks, are skipped.
TEST_F(QuorixRunTest, KeyFileEndsAKeyWait)
{
    m_Keys.WriteText("# tick:key:state\n3:b:down\n\n \t \n\t# the release\n   #2:b:down\n  \r\n5:B:up\r\n");
    const RunResult result =
        RunTool({Rom({0xF30A, 0x1202}), "--ticks", "6", "--keys", m_Keys.Path(), "--state", m_State.Path()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, Summary(6, 1 + 3 * 15, 0, 0, "lo", 0, BLANK_DISPLAY));
    const std::vector<uint8_t> state = m_State.Read();
    ASSERT_EQ(state.size(), StateLayout::FILE_SIZE);
    EXPECT_EQ(state[At(StateLayout::V, 3)], 0xB);
    EXPECT_EQ(state[At(StateLayout::KEYS, 0xB)], 0) << "released at tick 5";
}

// The key is down at the start of the first tick: the wait that the first
// instruction starts ends in the same tick.
TEST_F(QuorixRunTest, KeyEventAtTickZeroActsInTheFirstTick)
{
    m_Keys.WriteText("0:7:down\n");
    const RunResult result =
        RunTool({Rom({0xF30A, 0x1202}), "--ticks", "1", "--keys", m_Keys.Path(), "--state", m_State.Path()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, Summary(1, 15, 0, 0, "lo", 0, BLANK_DISPLAY));
    const std::vector<uint8_t> state = m_State.Read();
    ASSERT_EQ(state.size(), StateLayout::FILE_SIZE);
    EXPECT_EQ(state[At(StateLayout::V, 3)], 7);
}

// The lines may come in any order: the events act by their ticks, those of
// one tick in the file's order. The release at 90, listed first, comes after
// the press at 60 that ends the wait; at 70 the key 7 goes down and up again,
// at 80 the key 8 up and down again.
TEST_F(QuorixRunTest, KeyFileOutOfOrderActsByTick)
{
    m_Keys.WriteText("90:5:up\n80:8:up\n70:7:down\n60:5:down\n80:8:down\n70:7:up\n");
    const RunResult result =
        RunTool({Rom({0xF30A, 0x1202}), "--ticks", "100", "--keys", m_Keys.Path(), "--state", m_State.Path()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, Summary(100, 1 + 40 * 15, 0, 0, "lo", 0, BLANK_DISPLAY)) << "the wait ends at tick 60";
    const std::vector<uint8_t> state = m_State.Read();
    ASSERT_EQ(state.size(), StateLayout::FILE_SIZE);
    EXPECT_EQ(state[At(StateLayout::V, 3)], 5);
    const auto keys = state.begin() + At(StateLayout::KEYS);
    EXPECT_EQ(keys[5], 0) << "released at 90";
    EXPECT_EQ(keys[7], 0) << "up after down at 70";
    EXPECT_EQ(keys[8], 1) << "down after up at 80";
}

struct KeyLine {
    const char* keymap;
    const char* line;
};

void PrintTo(const KeyLine& c, std::ostream* out)
{
    *out << c.keymap << " " << c.line;
}

class QuorixRunKeyFileTest : public QuorixRunTest, public ::testing::WithParamInterface<KeyLine> {};

// A key file is an input file: one it cannot use is exit 1, with the line.
TEST_P(QuorixRunKeyFileTest, MalformedLineFailsWith1)
{
    m_Keys.WriteText(std::string("1:2:down\n") + GetParam().line + "\n");
    const RunResult result = RunTool({Rom({0x1200}), "--keys", m_Keys.Path(), "--keymap", GetParam().keymap});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.rfind("quorix-run: " + m_Keys.Path() + ":2: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(std::string(": ") + GetParam().line + "\n"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
}

// In the qwerty keymap the hexadecimal digits of other keys are no keys.
INSTANTIATE_TEST_SUITE_P(Lines, QuorixRunKeyFileTest,
                         ::testing::Values(KeyLine{"hex", "1:2:pressed"}, KeyLine{"hex", "1:g:down"},
                                           KeyLine{"hex", "1:10:down"}, KeyLine{"hex", "-1:2:down"},
                                           KeyLine{"hex", "x:2:up"}, KeyLine{"hex", "1:2"},
                                           KeyLine{"hex", "1:2:down:extra"}, KeyLine{"hex", ":2:down"},
                                           KeyLine{"qwerty", "1:5:down"}, KeyLine{"qwerty", "1:0:down"},
                                           KeyLine{"qwerty", "1:b:down"}, KeyLine{"qwerty", "1:G:up"},
                                           KeyLine{"qwerty", "1:;:down"}));

TEST_F(QuorixRunTest, UnreadableKeyFileFailsWith1)
{
    const RunResult result = RunTool({Rom({0x1200}), "--keys", "/nonexistent/quorix.keys"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "quorix-run: cannot read the key file /nonexistent/quorix.keys: No such file or directory\n");
}

// Waits for a key, stores it at 0x300 on, waits until it is released, and so
// on: memory holds the keypad keys in the order they went down.
const std::vector<uint16_t> KEY_RECORDER = {0xA300, 0x6101, 0xF00A, 0xF055, 0xF11E, 0xE0A1, 0x120A, 0x1204};

std::string KeyScript(const std::string& keys)
{
    std::string script;
    for (size_t i = 0; i < keys.size(); ++i) {
        script += std::to_string(2 * i + 1) + ":" + keys[i] + ":down\n";
        script += std::to_string(2 * i + 2) + ":" + keys[i] + ":up\n";
    }
    return script;
}

// The keys of today's games: 1 2 3 4 / Q W E R / A S D F / Z X C V, in either
// case, are the keypad's 1 2 3 C / 4 5 6 D / 7 8 9 E / A 0 B F; by default
// the same letters are hexadecimal digits.
TEST_F(QuorixRunTest, KeymapsNameTheKeypadKeys)
{
    struct Case {
        std::vector<std::string> keymap;
        std::string keys;
        std::vector<uint8_t> pressed;
    };
    const std::vector<Case> cases = {
        {{"--keymap", "qwerty"}, "1234qWerAsdfZXCV", {1, 2, 3, 0xC, 4, 5, 6, 0xD, 7, 8, 9, 0xE, 0xA, 0, 0xB, 0xF}},
        {{}, "0123456789aBcDeF", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xA, 0xB, 0xC, 0xD, 0xE, 0xF}},
        {{"--keymap", "hex"}, "ADEF", {0xA, 0xD, 0xE, 0xF}},
    };
    for (const Case& c : cases) {
        m_Keys.WriteText(KeyScript(c.keys));
        std::vector<std::string> arguments = {Rom(KEY_RECORDER), "--ticks", "40", "--keys", m_Keys.Path(),
                                              "--state", m_State.Path()};
        arguments.insert(arguments.end(), c.keymap.begin(), c.keymap.end());
        const RunResult result = RunTool(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        const std::vector<uint8_t> state = m_State.Read();
        ASSERT_EQ(state.size(), StateLayout::FILE_SIZE);
        const auto recorded = state.begin() + At(StateLayout::MEMORY, 0x300);
        const std::vector<uint8_t> pressed(recorded, recorded + static_cast<long>(c.pressed.size()));
        EXPECT_EQ(pressed, c.pressed) << c.keys;
    }
}

} // namespace
