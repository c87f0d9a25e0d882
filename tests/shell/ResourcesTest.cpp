// The resources of Quorix.exe, compiled into this test from the same scripts:
// menu and accelerator tables, the dialog templates, icon, manifest and version.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "FileContents.h"
#include "resource.h"

namespace {

// Turns the resources linked into the test program into readable text and checks them. Resource
// finds the raw bytes, OpenResource writes a heading and wraps the bytes in a ResourceReader, and
// the Dump functions pull fields from that reader in the order the binary format stores them, so a
// field left out or read twice would shift whatever follows. ResourceDump joins the pieces into
// one text, which the first test compares with a stored dump. The icon, manifest and version tests
// go past the reader and look at fixed offsets or search the bytes.
HINSTANCE Module()
{
    return GetModuleHandleA(nullptr);
}

// Returns null and leaves *size unwritten when the resource is missing. The bytes belong to the
// loaded module, so callers do not free them, and they stay valid while the module is loaded.
const BYTE* Resource(LPCSTR name, LPCSTR type, DWORD* size)
{
    HRSRC found = FindResourceA(Module(), name, type);
    if (!found) {
        return nullptr;
    }
    *size = SizeofResource(Module(), found);
    return static_cast<const BYTE*>(LockResource(LoadResource(Module(), found)));
}

// Reads a compiled resource; texts come back as Windows-1252 with every byte
// outside printable ASCII (and the quote) as \xNN.
class ResourceReader {
public:
    ResourceReader(const BYTE* data, DWORD size) : m_Base(data), m_Size(size) {}

    bool More() const { return m_At < m_Size; }
    WORD Word() { return static_cast<WORD>(Byte() | Byte() << 8); }
    DWORD Dword() { return Word() | static_cast<DWORD>(Word()) << 16; }
    short Short() { return static_cast<short>(Word()); }
    // Past the end this yields 0 and does not advance, so a truncated resource reads as zeros
    // instead of running out of bounds.
    BYTE Byte() { return m_At < m_Size ? m_Base[m_At++] : 0; }
    // Rounds up to a multiple of four counted from the start of the resource: 5 becomes 8, and 8
    // stays 8. The result may lie past m_Size, which Byte and More both tolerate.
    void AlignDword() { m_At = (m_At + 3) & ~size_t{3}; }

    std::string Text()
    {
        std::wstring wide;
        // Stops at the terminating zero. The More test also ends a text whose terminator is
        // missing.
        for (WORD c = Word(); c != 0 && More(); c = Word()) {
            wide.push_back(static_cast<wchar_t>(c));
        }
        char narrow[512] = {};
        WideCharToMultiByte(1252, 0, wide.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
        std::string shown = "\"";
        for (const char* c = narrow; *c; ++c) {
            const unsigned char byte = static_cast<unsigned char>(*c);
            // The backslash is escaped too, so a literal backslash in a text cannot be mistaken
            // for the start of an escape. A u-umlaut, 0xFC, comes out as \xfc.
            if (byte < 0x20 || byte >= 0x7F || byte == '"' || byte == '\\') {
                char escaped[8];
                snprintf(escaped, sizeof escaped, "\\x%02x", byte);
                shown += escaped;
            } else {
                shown += *c;
            }
        }
        return shown + "\"";
    }

    // A name, or an ordinal as #<number>.
    std::string NameOrOrdinal()
    {
        // The word 0xFFFF announces that an ordinal follows instead of characters: FF FF 80 00
        // gives #128. An absent menu or class is a single zero word, which Text turns into an
        // empty pair of quotes.
        if (m_At + 1 < m_Size && m_Base[m_At] == 0xFF && m_Base[m_At + 1] == 0xFF) {
            m_At += 2;
            return "#" + std::to_string(Word());
        }
        return Text();
    }

private:
    const BYTE* m_Base;
    size_t m_Size;
    size_t m_At = 0;
};

// Writes the heading of a resource and returns its reader, or none (and a
// line that says so) when the program lacks it.
std::optional<ResourceReader> OpenResource(LPCSTR name, LPCSTR type, const std::string& heading,
                                           std::ostringstream& out)
{
    // The heading goes out before the lookup, so a missing resource still shows up under its own
    // name in the dump.
    out << heading << "\n";
    DWORD size = 0;
    const BYTE* data = Resource(name, type, &size);
    if (!data) {
        out << "  missing\n";
        return std::nullopt;
    }
    return ResourceReader(data, size);
}

std::string Hex(DWORD value)
{
    char text[16];
    snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(value));
    return text;
}

// A menu template: a line per item, popups indented with their items.
void DumpMenuItems(ResourceReader& reader, std::ostringstream& out, const std::string& indent)
{
    // One call handles one menu level. MF_END marks the last entry of a level, so each recursion
    // returns at the end of its own popup and the caller carries on behind it.
    for (;;) {
        const WORD flags = reader.Word();
        // A popup has no id word; its text follows the flags directly. Flags of 0x0090 are a popup
        // that is also the last of its level, printed as 0x00000010 because MF_END is masked out.
        if (flags & MF_POPUP) {
            out << indent << "popup flags " << Hex(flags & ~MF_END) << " " << reader.Text() << "\n";
            DumpMenuItems(reader, out, indent + "  ");
        } else {
            const WORD id = reader.Word();
            out << indent << "item " << id << " flags " << Hex(flags & ~MF_END) << " " << reader.Text() << "\n";
        }
        // The flags here are those of this level's entry, untouched by the recursion above. The
        // More test keeps truncated data, which reads as zeros, from looping forever.
        if ((flags & MF_END) || !reader.More()) {
            return;
        }
    }
}

void DumpMenu(int id, std::ostringstream& out)
{
    std::optional<ResourceReader> menu =
        OpenResource(MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(4), "menu " + std::to_string(id), out); // RT_MENU
    if (!menu) {
        return;
    }
    ResourceReader& reader = *menu;
    out << "  version " << reader.Word() << " offset " << reader.Word() << "\n";
    DumpMenuItems(reader, out, "  ");
}

void DumpAccelerators(int id, std::ostringstream& out)
{
    std::optional<ResourceReader> table = OpenResource(MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(9),
                                                       "accelerators " + std::to_string(id), out); // RT_ACCELERATOR
    if (!table) {
        return;
    }
    ResourceReader& reader = *table;
    while (reader.More()) {
        const WORD flags = reader.Word();
        const WORD key = reader.Word();
        const WORD command = reader.Word();
        // Entries are four words long, so the unused fourth must be consumed or the next entry
        // would start one word early.
        reader.Word(); // padding
        out << "  key " << Hex(key) << " command " << command << " flags " << Hex(flags & ~0x80u) << "\n";
        // 0x80 marks the last entry of the table; it is left out of the printed flags.
        if (flags & 0x80) {
            break;
        }
    }
}

// An extended dialog template with all of its controls.
void DumpDialog(LPCSTR name, const std::string& title, std::ostringstream& out)
{
    std::optional<ResourceReader> dialog = OpenResource(name, MAKEINTRESOURCEA(5), "dialog " + title, out); // RT_DIALOG
    if (!dialog) {
        return;
    }
    ResourceReader& reader = *dialog;
    const WORD version = reader.Word();
    const WORD signature = reader.Word();
    out << "  version " << version << " signature " << Hex(signature) << " help " << Hex(reader.Dword());
    out << " exstyle " << Hex(reader.Dword());
    const DWORD style = reader.Dword();
    out << " style " << Hex(style) << "\n";
    const int count = reader.Word();
    // The initialisers of one declaration run from left to right, which matches the order of the
    // four words in the template.
    const short x = reader.Short(), y = reader.Short(), cx = reader.Short(), cy = reader.Short();
    out << "  at " << x << "," << y << " size " << cx << "x" << cy;
    out << " menu " << reader.NameOrOrdinal();
    out << " class " << reader.NameOrOrdinal();
    out << " caption " << reader.Text() << "\n";
    // The font fields exist only when the style has DS_SETFONT. Reading them regardless would eat
    // the beginning of the first control.
    if (style & DS_SETFONT) {
        const WORD points = reader.Word();
        const WORD weight = reader.Word();
        // Held as int, because a BYTE sent to the stream would print as a character.
        const int italic = reader.Byte();
        const int charset = reader.Byte();
        out << "  font " << points << " weight " << weight << " italic " << italic << " charset " << charset << " "
            << reader.Text() << "\n";
    }
    for (int i = 0; i < count; ++i) {
        // Each control record starts on a DWORD boundary, while the texts before it may end on any
        // word.
        reader.AlignDword();
        const DWORD help = reader.Dword();
        const DWORD exStyle = reader.Dword();
        const DWORD controlStyle = reader.Dword();
        const short cx0 = reader.Short(), cy0 = reader.Short(), cw = reader.Short(), ch = reader.Short();
        const DWORD id = reader.Dword();
        const std::string className = reader.NameOrOrdinal();
        const std::string text = reader.NameOrOrdinal();
        const WORD extra = reader.Word();
        // Skips the control's creation data, whose length in bytes is extra, so that the next
        // record is found.
        for (WORD b = 0; b < extra; ++b) {
            reader.Byte();
        }
        // The id is printed as signed, so a static control with 0xFFFFFFFF shows as -1.
        out << "  control " << static_cast<long>(static_cast<int32_t>(id)) << " class " << className << " " << text
            << " at " << cx0 << "," << cy0 << " size " << cw << "x" << ch << " style " << Hex(controlStyle)
            << " exstyle " << Hex(exStyle) << " help " << Hex(help) << " extra " << extra << "\n";
    }
}

std::string ResourceDump()
{
    // The order of these calls is part of the stored dump; moving one makes the comparison fail.
    std::ostringstream out;
    DumpMenu(IDR_MAINMENU, out);
    DumpAccelerators(IDR_ACCELERATORS, out);
    DumpDialog(MAKEINTRESOURCEA(IDD_INFO), "IDD_INFO", out);
    DumpDialog(MAKEINTRESOURCEA(IDD_DEBUGGER), "IDD_DEBUGGER", out);
    DumpDialog(MAKEINTRESOURCEA(IDD_OPTIONS), "IDD_OPTIONS", out);
    DumpDialog("keyclass", "KEYCLASS", out);
    return out.str();
}

} // namespace

// The menu, the accelerators and every dialog template as compiled, field by
// field, against the dump checked in beside this test. After a deliberate
// change of the resources, the new dump (written on a mismatch) replaces it.
TEST(Resources, CompiledResourcesMatchTheirDump)
{
    const std::string dump = ResourceDump();
    // If the stored dump cannot be read, the expected text is empty, so the test fails and writes
    // a complete new dump.
    const std::string expected = FileContents(QUORIX_RESOURCES_DUMP).value_or("");
    if (dump != expected) {
        // Binary mode keeps the line ends as they are in memory.
        std::ofstream("resources.dump", std::ios::binary) << dump;
        std::istringstream actualLines(dump), expectedLines(expected);
        std::string actualLine, expectedLine;
        int line = 0;
        do {
            ++line;
            std::getline(actualLines, actualLine);
            std::getline(expectedLines, expectedLine);
        } while (actualLine == expectedLine && (actualLines || expectedLines));
        ADD_FAILURE() << "the compiled resources differ from " << QUORIX_RESOURCES_DUMP << " (theirs is in "
                      << "resources.dump of the test's directory) first at line " << line << ":\n  expected: "
                      << expectedLine << "\n  compiled: " << actualLine;
    }
}

TEST(Resources, IconIsOne32x32ImageWith16Colours)
{
    HRSRC group = FindResourceA(Module(), MAKEINTRESOURCEA(IDI_QUORIX), MAKEINTRESOURCEA(14)); // RT_GROUP_ICON
    ASSERT_NE(nullptr, group);
    const BYTE* directory = static_cast<const BYTE*>(LockResource(LoadResource(Module(), group)));
    WORD count;
    memcpy(&count, directory + 4, 2);
    ASSERT_EQ(1, count);
    EXPECT_EQ(32, directory[6]);     // width
    EXPECT_EQ(32, directory[7]);     // height
    EXPECT_EQ(16, directory[8]);     // colours
    WORD bits;
    // The directory header takes 6 bytes and the bit count lies 6 bytes into the first entry,
    // hence offset 12. Four bits per pixel agree with the 16 colours.
    memcpy(&bits, directory + 6 + 6, 2);
    EXPECT_EQ(4, bits);
    HICON icon = LoadIconA(Module(), MAKEINTRESOURCEA(IDI_QUORIX));
    EXPECT_NE(nullptr, icon);
}

TEST(Resources, ManifestNamesQuorixAndCommonControls6)
{
    HRSRC found = FindResourceA(Module(), MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24)); // RT_MANIFEST
    ASSERT_NE(nullptr, found);
    const char* data = static_cast<const char*>(LockResource(LoadResource(Module(), found)));
    // The resource has no terminating zero, so the string is built from its size.
    const std::string manifest(data, SizeofResource(Module(), found));
    EXPECT_NE(std::string::npos, manifest.find("name=\"Quorix\" version=\"1.0.0.0\" processorArchitecture=\"x86\""));
    EXPECT_NE(std::string::npos, manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""));
}

TEST(Resources, VersionIs0_99_0_0)
{
    HRSRC found = FindResourceA(Module(), MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16)); // RT_VERSION
    ASSERT_NE(nullptr, found);
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(Module(), found)));
    const DWORD size = SizeofResource(Module(), found);
    // VS_FIXEDFILEINFO follows the key "VS_VERSION_INFO"; find it by its signature.
    const DWORD signature = 0xFEEF04BD;
    const BYTE* fixed = nullptr;
    // The block is DWORD-aligned, so steps of four suffice. Adding the structure's size on the
    // left keeps both the comparison and the later copy inside the resource.
    for (DWORD i = 0; i + sizeof(VS_FIXEDFILEINFO) <= size; i += 4) {
        if (memcmp(data + i, &signature, 4) == 0) {
            fixed = data + i;
            break;
        }
    }
    ASSERT_NE(nullptr, fixed);
    VS_FIXEDFILEINFO info;
    memcpy(&info, fixed, sizeof(info));
    // The high word is the major and the low word the minor number, so MAKELONG(99, 0) means 0.99.
    EXPECT_EQ(MAKELONG(99, 0), info.dwFileVersionMS);
    EXPECT_EQ(0u, info.dwFileVersionLS);
    EXPECT_EQ(MAKELONG(99, 0), info.dwProductVersionMS);
    EXPECT_EQ(0u, info.dwProductVersionLS);
}
