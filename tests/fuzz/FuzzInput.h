#pragma once

#include <cstddef>
#include <cstdint>

// Reads a fuzz input front to back; past its end every read gives zeros.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : m_Data(data), m_Size(size), m_Position(0) {}

    bool Empty() const { return m_Position >= m_Size; }
    size_t Remaining() const { return Empty() ? 0 : m_Size - m_Position; }

    uint8_t Byte() { return Empty() ? 0 : m_Data[m_Position++]; }
    uint16_t Word()
    {
        const uint8_t high = Byte();
        return static_cast<uint16_t>(high << 8 | Byte());
    }
    // Up to count bytes; fewer at the end of the input.
    const uint8_t* Bytes(size_t count, size_t& taken)
    {
        taken = count < Remaining() ? count : Remaining();
        const uint8_t* at = m_Data + m_Position;
        m_Position += taken;
        return at;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position;
};
