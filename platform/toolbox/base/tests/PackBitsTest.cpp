/*
 * Checks run-length packing against hand-made packets, by round trips, and with input that is cut
 * short or too long for its destination. Both directions take pointers to the caller's source and
 * destination pointers and move them forward, so the tests judge a call by where these end up as
 * well as by the bytes. UnpackBits gives no verdict, while UnpackBitsChecked also takes the
 * source's end and returns whether the destination was filled exactly.
 */
#include "toolbox/base/PackBits.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Packs into a buffer of the worst-case size, then cuts it to the distance dst has moved. The
// length passes through a short, so data may hold at most 32767 bytes.
std::string Pack(const std::string& data)
{
    std::string out(toolbox::PackBitsMaxSize(long(data.size())), '\0');
    Ptr src = const_cast<Ptr>(data.data());
    Ptr dst = out.data();
    PackBits(&src, &dst, short(data.size()));
    EXPECT_EQ(src, data.data() + data.size());
    out.resize(dst - out.data());
    return out;
}

std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(char(v));
    return s;
}

TEST(PackBits, KnownEncodings)
{
    // A header n from 0 up is followed by n + 1 literal bytes; a header -n repeats the next byte n
    // + 1 times. So -3 stands for four copies, and -127 for 128, the longest run, which leaves the
    // 129th 'x' to a packet of its own.
    struct Case {
        std::string plain;
        std::string packed;
    } cases[] = {
        { "", "" },
        { "A", Bytes({ 0, 'A' }) },
        { "AAAA", Bytes({ -3, 'A' }) },
        { "ABAAAC", Bytes({ 1, 'A', 'B', -2, 'A', 0, 'C' }) },
        { "AAB", Bytes({ 2, 'A', 'A', 'B' }) }, // a two-byte run stays literal
        { std::string(128, 'x'), Bytes({ -127, 'x' }) },
        { std::string(129, 'x'), Bytes({ -127, 'x', 0, 'x' }) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pack(c.plain), c.packed) << c.plain;
}

TEST(PackBits, RoundTripsWithinTheWorstCaseSize)
{
    std::mt19937 random(7);
    // The lengths lie around the 128-byte packet limit and reach the largest short. Two letters
    // give many runs, 256 give mostly literals.
    for (int length : { 1, 2, 127, 128, 129, 255, 1000, 32767 }) {
        for (int alphabet : { 2, 256 }) {
            std::string data;
            for (int i = 0; i < length; ++i)
                data.push_back(char(random() % alphabet));
            std::string packed = Pack(data);
            ASSERT_LE(long(packed.size()), toolbox::PackBitsMaxSize(length));
            std::string back(length, '\0');
            Ptr src = packed.data();
            Ptr dst = back.data();
            UnpackBits(&src, &dst, short(length));
            EXPECT_EQ(back, data);
            EXPECT_EQ(src, packed.data() + packed.size());
            src = packed.data();
            dst = back.data();
            EXPECT_TRUE(toolbox::UnpackBitsChecked(&src, packed.data() + packed.size(), &dst, length));
            EXPECT_EQ(back, data);
        }
    }
}

TEST(PackBits, UnpackSkipsTheNoOpHeader)
{
    std::string packed = Bytes({ -128, 1, 'a', 'b', -128, -1, 'c' });
    std::string out(4, '\0');
    Ptr src = packed.data();
    Ptr dst = out.data();
    EXPECT_TRUE(toolbox::UnpackBitsChecked(&src, packed.data() + packed.size(), &dst, 4));
    EXPECT_EQ(out, "abcc");
}

TEST(PackBits, UnpackNeverWritesPastTheDestination)
{
    // A run of 10 and a literal of 5 into 4 bytes: both calls stop at the 4th byte.
    for (std::string packed : { Bytes({ -9, 'z' }), Bytes({ 4, 'a', 'b', 'c', 'd', 'e' }) }) {
        std::string out = "....####";
        Ptr src = packed.data();
        Ptr dst = out.data();
        UnpackBits(&src, &dst, 4);
        EXPECT_EQ(out.substr(4), "####");
        EXPECT_EQ(dst, out.data() + 4);

        out = "....####";
        src = packed.data();
        dst = out.data();
        EXPECT_FALSE(toolbox::UnpackBitsChecked(&src, packed.data() + packed.size(), &dst, 4));
        EXPECT_EQ(out.substr(4), "####");
    }
}

TEST(PackBits, CheckedUnpackRejectsTruncatedPackets)
{
    // In turn: no input at all, a literal of four with two bytes present, a run without its byte,
    // and a whole packet that yields one byte of the six wanted.
    for (std::string packed : { Bytes({}), Bytes({ 3, 'a', 'b' }), Bytes({ -5 }), Bytes({ 0, 'a' }) }) {
        std::string out(6, '\0');
        Ptr src = packed.data();
        Ptr dst = out.data();
        EXPECT_FALSE(toolbox::UnpackBitsChecked(&src, packed.data() + packed.size(), &dst, 6));
        EXPECT_LE(src, packed.data() + packed.size());
        EXPECT_LE(dst, out.data() + 6);
    }
}

} // namespace
