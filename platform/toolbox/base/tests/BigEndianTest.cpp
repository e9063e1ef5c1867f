/*
 * Checks the byte order of the loads and stores, then has a reader take back what a writer
 * appended to a vector, and last runs a writer out of room in a fixed buffer. A write that does
 * not fit must leave the buffer alone and keep the writer failed from then on.
 */
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/BigEndianReader.h"
#include "toolbox/base/BigEndianWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace toolbox;

TEST(BigEndianTest, LoadsAndStoresPutTheMostSignificantByteFirst)
{
    UInt8 bytes[8] = {};
    StoreBE16(bytes, 0x1234);
    EXPECT_EQ(std::vector<UInt8>(bytes, bytes + 2), (std::vector<UInt8> { 0x12, 0x34 }));
    // The top byte, 0xAB, has no place in 24 bits and must be dropped.
    StoreBE24(bytes, 0xAB123456);
    EXPECT_EQ(std::vector<UInt8>(bytes, bytes + 3), (std::vector<UInt8> { 0x12, 0x34, 0x56 }));
    StoreBE64(bytes, 0x0102030405060708);
    EXPECT_EQ(std::vector<UInt8>(bytes, bytes + 8), (std::vector<UInt8> { 1, 2, 3, 4, 5, 6, 7, 8 }));
    EXPECT_EQ(LoadBE64(bytes), 0x0102030405060708u);
    EXPECT_EQ(LoadBE32(bytes + 1), 0x02030405u);
    EXPECT_EQ(LoadBE24(bytes), 0x010203u);
    EXPECT_EQ(LoadLE16(bytes), 0x0201);

    StoreBE32(bytes, 0xFFFFFFFE);
    EXPECT_EQ(LoadSignedBE32(bytes), -2);
    // The first four bytes are now FF FF FF FE, so the last two of them are -2 as a signed word
    // and 0xFFFE as an unsigned one.
    EXPECT_EQ(LoadSignedBE16(bytes + 2), -2);
    EXPECT_EQ(LoadBE16(bytes + 2), 0xFFFE);
}

TEST(BigEndianTest, AWriterAppendsToAVectorWhatAReaderReadsBack)
{
    // The vector starts with a byte of its own, to show that Position() counts just what the
    // writer added: 19 of the 20 bytes.
    std::vector<UInt8> out { 0xEE };
    BigEndianWriter writer(out);
    writer.Byte(7);
    writer.Word(0xBEEF);
    writer.Long(0xCAFEF00D);
    writer.WriteRect(Rect { -1, 2, 300, -400 });
    writer.Zeros(2);
    writer.Bytes("ab", 2);
    ASSERT_TRUE(writer.Ok());
    EXPECT_EQ(writer.Position(), out.size() - 1);
    ASSERT_EQ(out.size(), 1u + 1 + 2 + 4 + 8 + 2 + 2);

    BigEndianReader reader(out.data() + 1, out.size() - 1);
    EXPECT_EQ(reader.Byte(), 7);
    EXPECT_EQ(reader.Word(), 0xBEEF);
    EXPECT_EQ(reader.Long(), 0xCAFEF00Du);
    Rect r = reader.ReadRect();
    EXPECT_EQ(r.top, -1);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, 300);
    EXPECT_EQ(r.right, -400);
    // The two bytes of Zeros(2), read as one word.
    EXPECT_EQ(reader.Word(), 0);
    EXPECT_EQ(reader.Byte(), 'a');
    EXPECT_EQ(reader.Byte(), 'b');
    EXPECT_TRUE(reader.Ok());
    EXPECT_EQ(reader.Remaining(), 0u);
}

TEST(BigEndianTest, AWriterIntoAFixedBufferNeverWritesPastItsEnd)
{
    // The writer is told of six bytes; the two 0x55 behind them would show a write that went too
    // far.
    UInt8 buffer[8] = { 0, 0, 0, 0, 0, 0, 0x55, 0x55 };
    BigEndianWriter writer(buffer, 6);
    writer.Long(0x01020304);
    writer.Long(0x05060708); // two bytes short: writes nothing
    EXPECT_FALSE(writer.Ok());
    writer.Byte(9); // fits, but the writer has failed
    EXPECT_FALSE(writer.Ok());
    // Only the first Long counts; neither the refused one nor the byte after it moves the
    // position.
    EXPECT_EQ(writer.Position(), 4u);
    EXPECT_EQ(std::vector<UInt8>(buffer, buffer + 8), (std::vector<UInt8> { 1, 2, 3, 4, 0, 0, 0x55, 0x55 }));

    // A null buffer must fail even though a capacity comes with it.
    BigEndianWriter none(nullptr, 4);
    none.Byte(1);
    EXPECT_FALSE(none.Ok());
    BigEndianWriter exact(buffer, 2);
    exact.Word(0x0A0B);
    // Filling a buffer exactly is no failure, and neither is writing zero bytes at its end.
    exact.Zeros(0);
    EXPECT_TRUE(exact.Ok());
    EXPECT_EQ(LoadBE16(buffer), 0x0A0B);
}

} // namespace
