#include "toolbox/storage/LargeBuffer.h"

#include <gtest/gtest.h>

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

} // namespace
