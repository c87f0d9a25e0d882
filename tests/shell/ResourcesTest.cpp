// The resources of Quorix.exe, compiled into this test from the same script:
// menu and accelerator tables, the Info box template, icon, manifest and version.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "resource.h"

namespace {

HINSTANCE Module()
{
    return GetModuleHandleA(nullptr);
}

std::string ItemText(HMENU menu, UINT position)
{
    char text[128] = {};
    GetMenuStringA(menu, position, text, sizeof(text), MF_BYPOSITION);
    return text;
}

} // namespace

TEST(Resources, MenuTextsAreWindows1252ByteForByte)
{
    HMENU menu = LoadMenuA(Module(), MAKEINTRESOURCEA(IDR_MAINMENU));
    ASSERT_NE(nullptr, menu);
    ASSERT_EQ(3, GetMenuItemCount(menu));
    EXPECT_EQ("&Datei", ItemText(menu, 0));
    EXPECT_EQ("&Emulation", ItemText(menu, 1));
    EXPECT_EQ("&Hilfe", ItemText(menu, 2));

    const struct {
        int popup;
        std::vector<std::pair<UINT, std::string>> items;
    } expected[] = {
        {0,
         {{IDM_OPENROM, "&ROM \xf6" "ffnen...\tStrg+R"},
          {0, ""},
          {IDM_SAVESTATE, "Spielstand &speichern...\tStrg+S"},
          {IDM_LOADSTATE, "Spielstand &laden...\tStrg+L"},
          {0, ""},
          {IDM_EXIT, "&Beenden\tAlt+F4"}}},
        {1,
         {{IDM_PAUSE, "&Pause\tStrg+P"},
          {IDM_SOUND, "&Sound\tStrg+B"},
          {IDM_RESET, "&Reset\tStrg+R"},
          {0, ""},
          {IDM_DEBUGGER, "&Disassembler...\tStrg+D"},
          {0, ""},
          {IDM_OPTIONS, "&Optionen...\tStrg+O"}}},
        {2, {{IDM_INFO, "Info...\tStrg+I"}}},
    };
    for (const auto& popup : expected) {
        HMENU sub = GetSubMenu(menu, popup.popup);
        ASSERT_NE(nullptr, sub);
        ASSERT_EQ(static_cast<int>(popup.items.size()), GetMenuItemCount(sub)) << "popup " << popup.popup;
        for (size_t i = 0; i < popup.items.size(); ++i) {
            const UINT position = static_cast<UINT>(i);
            EXPECT_EQ(popup.items[i].first, GetMenuItemID(sub, static_cast<int>(i))) << "popup " << popup.popup << " item " << i;
            EXPECT_EQ(popup.items[i].second, ItemText(sub, position)) << "popup " << popup.popup << " item " << i;
            // No item is checked or grayed in the resource itself.
            const UINT state = GetMenuState(sub, position, MF_BYPOSITION);
            EXPECT_EQ(popup.items[i].first == 0, (state & MF_SEPARATOR) != 0);
            if (popup.items[i].first != 0) {
                EXPECT_EQ(0u, state & (MF_CHECKED | MF_GRAYED));
            }
        }
    }
    DestroyMenu(menu);
}

TEST(Resources, AcceleratorsAreControlLettersInTableOrder)
{
    HACCEL table = LoadAcceleratorsA(Module(), MAKEINTRESOURCEA(IDR_ACCELERATORS));
    ASSERT_NE(nullptr, table);
    ACCEL entries[16];
    ASSERT_EQ(9, CopyAcceleratorTableA(table, entries, 16));
    const struct {
        char key;
        WORD command;
    } expected[9] = {{'R', IDM_OPENROM}, {'L', IDM_LOADSTATE}, {'S', IDM_SAVESTATE}, {'D', IDM_DEBUGGER},
                     {'O', IDM_OPTIONS}, {'P', IDM_PAUSE},     {'R', IDM_RESET},     {'B', IDM_SOUND},
                     {'I', IDM_INFO}};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(expected[i].key, entries[i].key) << "entry " << i;
        EXPECT_EQ(expected[i].command, entries[i].cmd) << "entry " << i;
        EXPECT_EQ(FVIRTKEY | FCONTROL | FNOINVERT, entries[i].fVirt & ~0x80) << "entry " << i;
    }
    DestroyAcceleratorTable(table);
}

namespace {

// A reader of a DLGTEMPLATEEX in memory.
class TemplateReader {
public:
    explicit TemplateReader(const BYTE* data) : m_At(data) {}
    WORD Word() { WORD v; memcpy(&v, m_At, 2); m_At += 2; return v; }
    DWORD Dword() { DWORD v; memcpy(&v, m_At, 4); m_At += 4; return v; }
    short Short() { return static_cast<short>(Word()); }
    // A string or an ordinal; ordinals come back as "#<number>".
    std::string Text()
    {
        WORD first = Word();
        if (first == 0xFFFF) {
            return "#" + std::to_string(Word());
        }
        std::string text;
        for (WORD c = first; c != 0; c = Word()) {
            text += static_cast<char>(c < 256 ? c : '?');
        }
        return text;
    }
    void AlignDword(const BYTE* base)
    {
        while ((m_At - base) % 4 != 0) {
            ++m_At;
        }
    }
    const BYTE* m_At;
};

} // namespace

TEST(Resources, InfoDialogTemplate)
{
    HRSRC found = FindResourceA(Module(), MAKEINTRESOURCEA(IDD_INFO), MAKEINTRESOURCEA(5));
    ASSERT_NE(nullptr, found);
    const BYTE* base = static_cast<const BYTE*>(LockResource(LoadResource(Module(), found)));
    TemplateReader reader(base);
    ASSERT_EQ(1, reader.Word());
    ASSERT_EQ(0xFFFF, reader.Word());
    reader.Dword(); // help id
    const DWORD exStyle = reader.Dword();
    const DWORD style = reader.Dword();
    const WORD count = reader.Word();
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_FALSE(style & WS_SYSMENU);
    EXPECT_TRUE(style & DS_SETFONT);
    const short x = reader.Short(), y = reader.Short(), cx = reader.Short(), cy = reader.Short();
    EXPECT_EQ(20, x);
    EXPECT_EQ(20, y);
    EXPECT_EQ(186, cx);
    EXPECT_EQ(55, cy);
    reader.Text(); // menu
    reader.Text(); // class
    EXPECT_EQ("Info", reader.Text());
    EXPECT_EQ(8, reader.Word());
    reader.Word(); // weight
    reader.Word(); // italic and character set
    EXPECT_EQ("MS Shell Dlg", reader.Text());
    ASSERT_EQ(3, count);

    struct Item {
        DWORD id;
        std::string className;
        short x, y, cx, cy;
        DWORD style;
        std::string text;
    };
    std::vector<Item> items;
    for (int i = 0; i < count; ++i) {
        reader.AlignDword(base);
        Item item;
        reader.Dword(); // help id
        reader.Dword(); // extended style
        item.style = reader.Dword();
        item.x = reader.Short();
        item.y = reader.Short();
        item.cx = reader.Short();
        item.cy = reader.Short();
        item.id = reader.Dword();
        item.className = reader.Text();
        item.text = reader.Text();
        reader.m_At += reader.Word();
        items.push_back(item);
    }
    EXPECT_EQ(static_cast<DWORD>(IDOK), items[0].id);
    EXPECT_EQ("#128", items[0].className); // button
    EXPECT_EQ(static_cast<DWORD>(BS_DEFPUSHBUTTON), items[0].style & 0xF);
    EXPECT_EQ("OK", items[0].text);
    EXPECT_EQ(65, items[0].x);
    EXPECT_EQ(36, items[0].y);
    EXPECT_EQ(55, items[0].cx);
    EXPECT_EQ(12, items[0].cy);
    const short statics[2][4] = {{38, 7, 109, 8}, {62, 17, 62, 8}};
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ("#130", items[i].className); // static
        EXPECT_FALSE(items[i].text.empty());
        EXPECT_EQ(std::string::npos, items[i].text.find('?'));
        EXPECT_EQ(statics[i - 1][0], items[i].x);
        EXPECT_EQ(statics[i - 1][1], items[i].y);
        EXPECT_EQ(statics[i - 1][2], items[i].cx);
        EXPECT_EQ(statics[i - 1][3], items[i].cy);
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
    for (DWORD i = 0; i + sizeof(VS_FIXEDFILEINFO) <= size; i += 4) {
        if (memcmp(data + i, &signature, 4) == 0) {
            fixed = data + i;
            break;
        }
    }
    ASSERT_NE(nullptr, fixed);
    VS_FIXEDFILEINFO info;
    memcpy(&info, fixed, sizeof(info));
    EXPECT_EQ(MAKELONG(99, 0), info.dwFileVersionMS);
    EXPECT_EQ(0u, info.dwFileVersionLS);
    EXPECT_EQ(MAKELONG(99, 0), info.dwProductVersionMS);
    EXPECT_EQ(0u, info.dwProductVersionLS);
}
