#include "PlatformSection.h"

#include <cstring>

#include "QuirkChoice.h"

namespace {

const char PLATFORM_SECTION[] = "Platform";

enum class Encoding {
    Bytes,
    Utf16LittleEndian,
    Utf16BigEndian,
};

// The characters of the file one by one, whatever its encoding, as bytes.
class CCharacters {
public:
    CCharacters(const uint8_t* bytes, size_t size) : m_Bytes(bytes), m_Size(size)
    {
        if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
            m_Encoding = Encoding::Utf16LittleEndian;
            m_At = 2;
        } else if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
            m_Encoding = Encoding::Utf16BigEndian;
            m_At = 2;
        } else if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
            m_At = 3;
        }
    }

    bool IsText() const
    {
        if (m_Encoding != Encoding::Bytes || m_At >= m_Size) {
            return true;
        }
        return memchr(m_Bytes + m_At, 0, m_Size - m_At) == nullptr;
    }

    // False at the end.
    bool Next(char& c)
    {
        if (m_Encoding == Encoding::Bytes) {
            if (m_At >= m_Size) {
                return false;
            }
            c = static_cast<char>(m_Bytes[m_At++]);
            return true;
        }
        // A last odd byte is no character.
        if (m_At + 1 >= m_Size) {
            return false;
        }
        const unsigned first = m_Bytes[m_At];
        const unsigned second = m_Bytes[m_At + 1];
        m_At += 2;
        const unsigned unit = m_Encoding == Encoding::Utf16LittleEndian ? first | second << 8 : first << 8 | second;
        c = static_cast<char>(unit <= 0xFF ? unit : '?');
        return true;
    }

private:
    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_At = 0;
    Encoding m_Encoding = Encoding::Bytes;
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// One line of the file, without the blanks around it. Only its start is
// kept; whether it is a header or a key and value needs only where its
// first "=" and its last "]" are.
class CLine {
public:
    void Add(char c)
    {
        if (m_Length == 0 && IsBlank(c)) {
            return;
        }
        if (m_Length < sizeof(m_Text) - 1) {
            m_Text[m_Length] = c;
        }
        ++m_Length;
        if (!IsBlank(c)) {
            m_End = m_Length;
            if (c == ']') {
                m_LastBracket = m_Length;
            }
        }
        if (c == '=' && m_Equals == 0) {
            m_Equals = m_Length;
        }
    }

    bool Empty() const { return m_End == 0; }
    bool IsComment() const { return m_Text[0] == ';'; }

    // A header: "[" first and a "]" after it; name is what lies between, of
    // the length given, unless the line was too long to keep it.
    bool IsHeader() const { return m_Text[0] == '[' && m_LastBracket > 1; }
    bool IsPlatformHeader() const
    {
        return IsHeader() && m_LastBracket <= Kept() &&
               SameIgnoringCase(m_Text + 1, m_LastBracket - 2, PLATFORM_SECTION);
    }

    // KEY=VALUE with a key of one character or more: the line starts with
    // no blank, so with anything but "=".
    bool IsSetting() const { return m_Equals > 1; }

    void CopyTo(char (&line)[PLATFORM_LINE_SIZE]) const
    {
        const size_t length = m_End < sizeof(line) - 1 ? m_End : sizeof(line) - 1;
        memcpy(line, m_Text, length);
        line[length] = '\0';
    }

private:
    size_t Kept() const { return m_Length < sizeof(m_Text) - 1 ? m_Length : sizeof(m_Text) - 1; }

    char m_Text[PLATFORM_LINE_SIZE] = {};
    size_t m_Length = 0;       // the characters of the line from its first that is no blank
    size_t m_End = 0;          // the length up to its last character that is no blank
    size_t m_Equals = 0;       // one past the first "=", 0 without one
    size_t m_LastBracket = 0;  // one past the last "]", 0 without one
};

} // namespace

PlatformSectionCheck CheckPlatformSection(const uint8_t* bytes, size_t size)
{
    PlatformSectionCheck check = {PlatformSectionFault::None, {}};
    CCharacters characters(bytes, size);
    if (!characters.IsText()) {
        check.fault = PlatformSectionFault::NotText;
        return check;
    }
    bool inPlatform = false;
    bool platformSeen = false;
    for (bool more = true; more;) {
        CLine line;
        char c = '\0';
        while ((more = characters.Next(c)) && c != '\n') {
            line.Add(c);
        }
        if (line.Empty() || line.IsComment()) {
            continue;
        }
        if (line.IsHeader()) {
            inPlatform = line.IsPlatformHeader();
            if (inPlatform && platformSeen) {
                check.fault = PlatformSectionFault::SecondSection;
                line.CopyTo(check.line);
                return check;
            }
            platformSeen = platformSeen || inPlatform;
            continue;
        }
        if (inPlatform && !line.IsSetting()) {
            check.fault = PlatformSectionFault::BadLine;
            line.CopyTo(check.line);
            return check;
        }
    }
    return check;
}
