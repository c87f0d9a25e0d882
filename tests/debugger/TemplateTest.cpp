/*
 * Checks the dialog templates as they are stored in the test program's resources, without creating
 * a window. LoadTemplate finds a resource and walks it with TemplateReader, which moves one offset
 * forward through the packed data, and returns a Template with its controls. The tests compare
 * that with the expected layout, control by control and in stored order. Reads must follow the
 * format exactly, because one field skipped or read twice shifts everything behind it.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "resource.h"

namespace {

// Predefined control classes are stored as ordinals.
constexpr int BUTTON = 0x80;
constexpr int EDIT = 0x81;
constexpr int STATIC = 0x82;
constexpr int LISTBOX = 0x83;

// The tests fill this by position in braces, so a change in the order of the fields has to be made
// in those lists too.
struct Control {
    int id;
    int classOrdinal;
    std::string text;   // Windows-1252
    int x, y, width, height;
    uint32_t style;
};

// The font fields keep their zeros when the template lacks DS_SETFONT.
struct Template {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::string className;
    std::string caption;
    int pointSize = 0;
    int weight = 0;
    int italic = 0;
    std::string font;
    std::vector<Control> controls;
};

// Reads the extended dialog template format that the resource compiler writes.
class TemplateReader {
public:
    // Keeps only the pointer and knows no length, so the caller must stop at the counts found in
    // the data.
    explicit TemplateReader(const uint8_t* data) : m_Data(data) {}

    // Copied with memcpy because a value may lie at an address that does not suit its type, for
    // instance after the single bytes of the font block.
    uint16_t Word() { uint16_t value; memcpy(&value, m_Data + m_Offset, 2); m_Offset += 2; return value; }
    uint32_t Dword() { uint32_t value; memcpy(&value, m_Data + m_Offset, 4); m_Offset += 4; return value; }
    uint8_t Byte() { return m_Data[m_Offset++]; }
    // Positions and sizes are signed 16-bit values; the cast keeps a negative one from turning
    // into a large positive number.
    int Short() { return static_cast<int16_t>(Word()); }
    // Rounds up to a multiple of four, counted from the start of the template: 5 becomes 8, while
    // 8 stays 8.
    void AlignDword() { m_Offset = (m_Offset + 3) & ~size_t{3}; }

    // Reads 16-bit characters up to and including the zero word, so an empty string still moves
    // the offset by two bytes. The result is in code page 1252, where one character is one byte,
    // and has to fit 511 characters.
    std::string String()
    {
        std::wstring wide;
        for (uint16_t c = Word(); c != 0; c = Word()) {
            wide.push_back(static_cast<wchar_t>(c));
        }
        char narrow[512] = {};
        WideCharToMultiByte(1252, 0, wide.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
        return narrow;
    }

    // A name or an ordinal; returns the ordinal, or -1 and the name in text.
    int NameOrOrdinal(std::string* text)
    {
        // Looks at the first word without moving on. 0xFFFF marks an ordinal in the next word; any
        // other value is already the first character of a name, or the end of an empty one, and
        // must be left for String.
        uint16_t first;
        memcpy(&first, m_Data + m_Offset, 2);
        if (first == 0xFFFF) {
            m_Offset += 2;
            return Word();
        }
        *text = String();
        return -1;
    }

private:
    const uint8_t* m_Data;
    size_t m_Offset = 0;
};

Template LoadTemplate(const char* name)
{
    Template result;
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC resource = FindResourceA(module, name, MAKEINTRESOURCEA(5));   // RT_DIALOG
    if (!resource) {
        ADD_FAILURE() << "no dialog resource";
        return result;
    }
    // The resource is mapped with the module, so the pointer stays valid while the program runs
    // and needs no freeing.
    TemplateReader reader(static_cast<const uint8_t*>(LockResource(LoadResource(module, resource))));
    EXPECT_EQ(reader.Word(), 1);        // dlgVer
    EXPECT_EQ(reader.Word(), 0xFFFF);   // extended template
    reader.Dword();                     // help id
    result.exStyle = reader.Dword();
    result.style = reader.Dword();
    int count = reader.Word();
    result.x = reader.Short();
    result.y = reader.Short();
    result.width = reader.Short();
    result.height = reader.Short();
    std::string menu;
    // A dialog without a menu stores a single zero word, which reads as an empty name and gives
    // -1. A menu given by ordinal would return its number and fail here.
    EXPECT_EQ(reader.NameOrOrdinal(&menu), -1);
    EXPECT_EQ(menu, "");
    reader.NameOrOrdinal(&result.className);
    result.caption = reader.String();
    // The font block is present only with this style. Reading it without the style would eat into
    // the first control.
    if (result.style & DS_SETFONT) {
        result.pointSize = reader.Word();
        result.weight = reader.Word();
        result.italic = reader.Byte();
        reader.Byte();   // character set
        result.font = reader.String();
    }
    for (int i = 0; i < count; ++i) {
        // Each control starts on a four-byte boundary, but the strings before it can end on any
        // even offset.
        reader.AlignDword();
        Control control;
        reader.Dword();   // help id
        EXPECT_EQ(reader.Dword(), 0u) << "control " << i << " has an extended style";
        control.style = reader.Dword();
        control.x = reader.Short();
        control.y = reader.Short();
        control.width = reader.Short();
        control.height = reader.Short();
        // The extended format stores ids in 32 bits, so 0xFFFFFFFF comes out as -1.
        control.id = static_cast<int32_t>(reader.Dword());
        std::string className;
        control.classOrdinal = reader.NameOrOrdinal(&className);
        EXPECT_EQ(className, "") << "control " << i;
        if (reader.NameOrOrdinal(&control.text) != -1) {
            ADD_FAILURE() << "control " << i << " has a resource as its text";
        }
        // Length of the creation data that would follow. The reader does not skip such data, so
        // with a value other than 0 the controls after this one would be misread.
        int extra = reader.Word();
        EXPECT_EQ(extra, 0) << "control " << i;
        result.controls.push_back(control);
    }
    return result;
}

void ExpectControls(const Template& dialog, const std::vector<Control>& expected)
{
    // Stops before the loop when the counts differ, since the loop indexes both lists. ASSERT
    // leaves only this function; the calling test goes on.
    ASSERT_EQ(dialog.controls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Control& actual = dialog.controls[i];
        const Control& wanted = expected[i];
        // Adds the index and expected text to each failure below, as several controls share an id
        // or have no text.
        SCOPED_TRACE("control " + std::to_string(i) + " \"" + wanted.text + "\"");
        EXPECT_EQ(actual.id, wanted.id);
        EXPECT_EQ(actual.classOrdinal, wanted.classOrdinal);
        EXPECT_EQ(actual.text, wanted.text);
        EXPECT_EQ(actual.x, wanted.x);
        EXPECT_EQ(actual.y, wanted.y);
        EXPECT_EQ(actual.width, wanted.width);
        EXPECT_EQ(actual.height, wanted.height);
        EXPECT_EQ(actual.style, wanted.style) << std::hex << actual.style;
    }
}

TEST(DialogTemplates, DebuggerIsTheDisassemblerDialog)
{
    Template dialog = LoadTemplate(MAKEINTRESOURCEA(IDD_DEBUGGER));
    EXPECT_EQ(dialog.style, 0x80C000C0u);   // WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT
    // Without a system menu the caption has no close button.
    EXPECT_EQ(dialog.style & WS_SYSMENU, 0u);
    EXPECT_EQ(dialog.exStyle, 0u);
    EXPECT_EQ(dialog.x, 0);
    EXPECT_EQ(dialog.y, 0);
    EXPECT_EQ(dialog.width, 360);
    EXPECT_EQ(dialog.height, 258);
    EXPECT_EQ(dialog.className, "");
    EXPECT_EQ(dialog.caption, "Disassembler");
    EXPECT_EQ(dialog.font, "Fixedsys");
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.weight, FW_NORMAL);
    EXPECT_EQ(dialog.italic, 0);
    const uint32_t list = 0x50A10103;
    ExpectControls(dialog, {
        {IDOK, BUTTON, "OK", 274, 238, 79, 13, 0x50010001},
        {IDC_DISASSEMBLY, LISTBOX, "", 14, 18, 206, 205, list},
        {IDC_STATIC, BUTTON, "Disassemblierung", 7, 7, 220, 224, 0x50000007},
        {IDC_MEMORY, LISTBOX, "", 239, 121, 107, 102, list},
        {IDC_STATIC, BUTTON, "Speicher", 232, 110, 121, 121, 0x50000007},
        {IDC_STATIC, BUTTON, "Register", 232, 7, 121, 99, 0x50000007},
        {IDC_REGISTERS, LISTBOX, "", 239, 18, 107, 80, list},
        {IDC_DEBUG_RESET, BUTTON, "Reset", 7, 237, 50, 14, 0x50010000},
        {IDC_DEBUG_STEP, BUTTON, "Schritt", 67, 237, 50, 14, 0x50010000},
    });
}

TEST(DialogTemplates, OptionsDialogHoldsTheKeyButtonsInTemplateOrder)
{
    Template dialog = LoadTemplate(MAKEINTRESOURCEA(IDD_OPTIONS));
    // Checks only that these bits are set and leaves the others open, unlike the debugger
    // template, whose style is compared as a whole.
    EXPECT_EQ(dialog.style & (WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT),
              static_cast<uint32_t>(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT));
    EXPECT_EQ(dialog.style & WS_SYSMENU, 0u);
    EXPECT_EQ(dialog.x, 0);
    EXPECT_EQ(dialog.y, 0);
    EXPECT_EQ(dialog.width, 272);
    EXPECT_EQ(dialog.height, 241);
    EXPECT_EQ(dialog.caption, "Optionen");
    EXPECT_EQ(dialog.font, "MS Shell Dlg");
    EXPECT_EQ(dialog.pointSize, 8);
    const uint32_t button = 0x50010000;
    std::vector<Control> expected = {
        {IDOK, BUTTON, "OK", 196, 219, 69, 14, 0x50010001},
        {IDCANCEL, BUTTON, "Abbrechen", 196, 199, 69, 14, button},
        {IDC_BACKCOLOR, BUTTON, "Hintergrundfarbe...", 7, 199, 79, 14, button},
        {IDC_PIXELCOLOR, BUTTON, "Pixelfarbe...", 92, 199, 79, 14, button},
        {IDC_DEFAULTS, BUTTON, "Standardeinstellungen", 7, 219, 92, 14, button},
    };
    // The controls are compared in stored order, so the key buttons are added in three runs: keys
    // 0 to 3, then the group box, then 4 to 7, then the right column. Rows are 19 units apart: key
    // 3 is at 19 + 57 = 76 and key 4 continues at 95.
    for (int k = 0; k < 4; ++k) {
        expected.push_back({IDC_KEY0 + k, BUTTON, "", 14, 19 + 19 * k, 118, 14, button});
    }
    expected.push_back({IDC_STATIC, BUTTON, "Tastenkonfiguration", 7, 7, 258, 167, 0x50000007});
    for (int k = 4; k < 8; ++k) {
        expected.push_back({IDC_KEY0 + k, BUTTON, "", 14, 19 + 19 * k, 118, 14, button});
    }
    // The right column holds keys 8 to 15 and starts again at the top, so key 8 is at y = 19,
    // level with key 0. This relies on the sixteen ids being consecutive from IDC_KEY0.
    for (int k = 0; k < 8; ++k) {
        expected.push_back({IDC_KEY0 + 8 + k, BUTTON, "", 140, 19 + 19 * k, 118, 14, button});
    }
    expected.push_back({IDC_STATIC, STATIC, "Opcodes pro \"Tick\" (1 bis 100, 0 = unbegrenzt):", 7, 182, 154, 8,
                        WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT});
    expected.push_back({IDC_OPCODES, EDIT, "", 163, 179, 25, 12,
                        WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL});
    ExpectControls(dialog, expected);
}

TEST(DialogTemplates, KeyCaptureWindowHasTheKeyClassAndNoCaption)
{
    // This template is stored under a name, not a number, so the string is passed as it is.
    Template dialog = LoadTemplate("keyclass");
    EXPECT_EQ(dialog.style, static_cast<uint32_t>(WS_POPUP | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT));
    EXPECT_EQ(dialog.exStyle, static_cast<uint32_t>(WS_EX_CLIENTEDGE));
    EXPECT_EQ(dialog.x, 60);
    EXPECT_EQ(dialog.y, 59);
    EXPECT_EQ(dialog.width, 143);
    EXPECT_EQ(dialog.height, 59);
    // The resource compiler stores the class name in capitals; class names
    // are compared without regard to case.
    EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, dialog.className.c_str(), -1, "keyclass", -1),
              CSTR_EQUAL) << dialog.className;
    EXPECT_EQ(dialog.caption, "");
    EXPECT_EQ(dialog.font, "MS Shell Dlg");
    EXPECT_EQ(dialog.pointSize, 8);
    // The literal is split after \xfc because a hex escape takes in every hex digit that follows,
    // and the c of the next letters would count as one. The byte is the u umlaut in code page
    // 1252, the encoding that String returns.
    ExpectControls(dialog, {
        {IDC_STATIC, STATIC, "Taste dr\xfc" "cken...", 43, 25, 54, 8, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT},
    });
}

} // namespace
