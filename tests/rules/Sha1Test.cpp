// The SHA-1 digest of the platform's implementation behind Sha1.h, checked
// against digests computed apart from it: sha1sum and Python's hashlib, which
// agreed on each; "abc", the 56-byte string and the million "a" are the
// published examples of the SHA-1 standard. The same cases run natively
// (nettle) and under Wine (the system's hash service).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "Machine.h"
#include "Sha1.h"

namespace {

std::string Hex(const uint8_t (&digest)[SHA1_SIZE])
{
    std::string text;
    char pair[3];
    for (uint8_t byte : digest) {
        snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

// Byte i is i mod 251: a prime period, so that no block of 64 repeats another.
std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(i % 251);
    }
    return bytes;
}

std::vector<uint8_t> Text(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

struct Sha1Case {
    const char* name;
    std::vector<uint8_t> input;
    const char* digest;
};

std::ostream& operator<<(std::ostream& out, const Sha1Case& c)
{
    return out << c.name << " (" << c.input.size() << " bytes)";
}

class Sha1Test : public ::testing::TestWithParam<Sha1Case> {};

TEST_P(Sha1Test, GivesTheKnownDigest)
{
    uint8_t digest[SHA1_SIZE];
    Sha1(GetParam().input.data(), GetParam().input.size(), digest);
    EXPECT_EQ(Hex(digest), GetParam().digest);
}

// From an odd address, and with every byte of the digest written over a fill.
TEST_P(Sha1Test, GivesTheKnownDigestOfUnalignedBytes)
{
    const std::vector<uint8_t>& input = GetParam().input;
    std::vector<uint8_t> shifted(input.size() + 1, 0x5A);
    std::copy(input.begin(), input.end(), shifted.begin() + 1);
    uint8_t digest[SHA1_SIZE];
    for (int fill : {0x00, 0xFF}) {
        std::fill(std::begin(digest), std::end(digest), static_cast<uint8_t>(fill));
        Sha1(shifted.data() + 1, input.size(), digest);
        EXPECT_EQ(Hex(digest), GetParam().digest) << "digest filled with " << fill;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Sha1Test,
    ::testing::Values(
        Sha1Case{"Empty", {}, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        Sha1Case{"Abc", Text("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d"},
        // The padding's length field no longer fits the block at 56 bytes.
        Sha1Case{"Pattern55", Pattern(55), "8ae2d46729cfe68ff927af5eec9c7d1b66d65ac2"},
        Sha1Case{"Standard56", Text("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        Sha1Case{"Pattern56", Pattern(56), "636e2ec698dac903498e648bd2f3af641d3c88cb"},
        Sha1Case{"Pattern63", Pattern(63), "6d942da0c4392b123528f2905c713a3ce28364bd"},
        Sha1Case{"Pattern64", Pattern(64), "c6138d514ffa2135bfce0ed0b8fac65669917ec7"},
        Sha1Case{"Pattern65", Pattern(65), "69bd728ad6e13cd76ff19751fde427b00e395746"},
        Sha1Case{"LargestProgram", Pattern(MAX_PROGRAM_SIZE), "1e5411f0468a66c1ee836572503884dd5210a309"},
        Sha1Case{"Pattern1MiB", Pattern(1 << 20), "c2fc4cb20f1301a6b0dd211c19e69a13925dbe40"},
        Sha1Case{"MillionA", std::vector<uint8_t>(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"}),
    [](const ::testing::TestParamInfo<Sha1Case>& info) { return std::string(info.param.name); });

TEST(Sha1, TakesNoBytesFromANullPointer)
{
    uint8_t digest[SHA1_SIZE] = {};
    Sha1(nullptr, 0, digest);
    EXPECT_EQ(Hex(digest), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

// Each call stands alone: a digest does not depend on the input hashed before.
TEST(Sha1, KeepsNothingBetweenCalls)
{
    const std::vector<uint8_t> abc = Text("abc");
    const std::vector<uint8_t> other = Pattern(100);
    uint8_t first[SHA1_SIZE];
    uint8_t between[SHA1_SIZE];
    uint8_t again[SHA1_SIZE];
    Sha1(abc.data(), abc.size(), first);
    Sha1(other.data(), other.size(), between);
    Sha1(abc.data(), abc.size(), again);
    EXPECT_EQ(Hex(first), Hex(again));
    EXPECT_NE(Hex(first), Hex(between));
}

} // namespace
