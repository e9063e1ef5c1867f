#include "toolbox/storage/LargeBuffer.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using toolbox::kLargeBlockSize;
using toolbox::LargeBuffer;

namespace {

class LargeBufferTest : public ::testing::Test {
protected:
    void SetUp() override { toolbox::ReleaseKeptScratchBlocks(); }
    void TearDown() override { toolbox::ReleaseKeptScratchBlocks(); }
};

// Every byte of a buffer is its own: a reused block must be at least as large as the new buffer.
void FillWhole(const LargeBuffer& buffer, unsigned char value)
{
    std::memset(buffer.get(), value, buffer.size());
    EXPECT_EQ(buffer.get()[buffer.size() - 1], value);
}

TEST_F(LargeBufferTest, FreedBlocksServeLaterBuffersOfTheirSizeOnly)
{
    const size_t size = kLargeBlockSize * 2;
    unsigned char* first = nullptr;
    {
        LargeBuffer buffer(size);
        FillWhole(buffer, 1);
        first = buffer.get();
    }
    {
        // Twice as large: the kept block may not serve it.
        LargeBuffer larger(size * 2);
        EXPECT_NE(larger.get(), first);
        FillWhole(larger, 2);
    }
    {
        LargeBuffer again(size - 4096);
        EXPECT_EQ(again.get(), first);
        FillWhole(again, 3);
        LargeBuffer second(size);
        EXPECT_NE(second.get(), first);
        FillWhole(second, 4);
    }
    // Moved buffers give their block back once, from where they ended up.
    LargeBuffer moved(size);
    LargeBuffer target = std::move(moved);
    EXPECT_EQ(moved.get(), nullptr);
    FillWhole(target, 5);
    target.reset();
    LargeBuffer small(100);
    FillWhole(small, 6);
}

bool AllZero(const void* block, size_t bytes)
{
    const auto* bytesOf = static_cast<const unsigned char*>(block);
    return std::all_of(bytesOf, bytesOf + bytes, [](unsigned char byte) { return byte == 0; });
}

// A freed block is kept for the next of its page-rounded size, which gets it cleared; blocks of other sizes are
// made anew. Handles and pointers of that size, cleared or not, come zeroed from it too.
TEST_F(LargeBufferTest, AFreedBlockComesBackClearedForItsOwnSize)
{
    const size_t bytes = kLargeBlockSize + 100;
    void* first = toolbox::AllocateLargeBlock(bytes);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(AllZero(first, bytes));
    std::memset(first, 0xAB, bytes);
    toolbox::FreeLargeBlock(first, bytes);
    void* larger = toolbox::AllocateLargeBlock(bytes * 2);
    EXPECT_NE(larger, first);
    EXPECT_TRUE(AllZero(larger, bytes * 2));
    void* again = toolbox::AllocateLargeBlock(bytes + 10);
    EXPECT_EQ(again, first) << "the freed block of the same size";
    EXPECT_TRUE(AllZero(again, bytes + 10));
    std::memset(again, 0xCD, bytes + 10);
    toolbox::FreeLargeBlock(again, bytes + 10);
    toolbox::FreeLargeBlock(larger, bytes * 2);

    const Size size = Size(kLargeBlockSize) * 3;
    Handle dirty = NewHandle(size);
    ASSERT_NE(dirty, nullptr);
    std::memset(*dirty, 0xEF, size_t(size));
    DisposeHandle(dirty);
    for (const bool clear : { false, true }) {
        Handle h = clear ? NewHandleClear(size) : NewHandle(size);
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(AllZero(*h, size_t(size))) << clear;
        std::memset(*h, 0x11, size_t(size));
        // Grown, the handle's new bytes are zero as well.
        SetHandleSize(h, size + Size(kLargeBlockSize));
        ASSERT_EQ(MemError(), noErr);
        EXPECT_TRUE(AllZero(*h + size, kLargeBlockSize)) << clear;
        DisposeHandle(h);
    }
}

} // namespace
