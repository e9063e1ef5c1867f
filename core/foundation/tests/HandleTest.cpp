/*
 * Checks three low-level parts: a handle wrapper, the functions that release a block and clear its
 * variable, and byte swapping of 16, 32 and 64-bit values. The handle tests fill a block through
 * Fill, read it back through Contents, and compare raw handles to tell a copied block from a kept
 * one. Leaks show as a difference in the process-wide count of memory in use, so a test takes that
 * count before it allocates. The swapping tests look at bytes in memory and so hold on either byte
 * order.
 */
#include "foundation/ByteOrder.h"
#include "foundation/CHandle.h"
#include "foundation/Failure.h"
#include "foundation/ForgetFunctions.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The block gets exactly the length of the text, without a terminator, so Contents must build its
// string from the handle size and not from a closing zero.
void Fill(CHandle& h, const char* text)
{
    h.SetSize(long(std::strlen(text)));
    std::memcpy(*h.GetHandle(), text, std::strlen(text));
}

std::string Contents(const CHandle& h)
{
    return std::string(*h.GetHandle(), size_t(h.GetSize()));
}

TEST(CHandleTest, ConstructorsMakeTheDocumentedBlocks)
{
    CHandle one;
    EXPECT_EQ(one.GetSize(), 1);

    CHandle empty(0, true);
    ASSERT_TRUE(empty.GetHandle());
    EXPECT_EQ(empty.GetSize(), 0);
    EXPECT_TRUE(toolbox::IsPurged(empty.GetHandle())); // a handle without a block

    CHandle cleared(64, true);
    ASSERT_EQ(cleared.GetSize(), 64);
    for (long i = 0; i < 64; ++i)
        EXPECT_EQ((*cleared.GetHandle())[i], 0);
}

TEST(CHandleTest, CopiesOwnTheirOwnBlocks)
{
    CHandle original;
    Fill(original, "quorvex");

    CHandle copy(original);
    EXPECT_NE(copy.GetHandle(), original.GetHandle());
    EXPECT_EQ(Contents(copy), "quorvex");

    Handle raw = original.GetHandle();
    CHandle fromRaw(raw);
    EXPECT_NE(fromRaw.GetHandle(), raw);
    EXPECT_EQ(Contents(fromRaw), "quorvex");

    CHandle assigned;
    // Assigning before the first byte changes is the point: if the two shared a block, assigned
    // would read "Quorvex" afterwards.
    assigned = original;
    (*original.GetHandle())[0] = 'Q';
    EXPECT_EQ(Contents(assigned), "quorvex");
}

TEST(CHandleTest, SelfAssignmentKeepsTheBlock)
{
    CHandle h;
    Fill(h, "keep");
    Handle before = h.GetHandle();
    CHandle& alias = h;
    h = alias;
    EXPECT_EQ(h.GetHandle(), before);
    EXPECT_EQ(Contents(h), "keep");
}

TEST(CHandleTest, DestructionAndDisposeReleaseTheBlock)
{
    // The count rises by exactly the requested 1000 bytes, so a plain comparison with the earlier
    // value proves the release at the end of the scope.
    Size before = toolbox::MemoryInUse();
    {
        CHandle h(1000, false);
        EXPECT_EQ(toolbox::MemoryInUse(), before + 1000);
    }
    EXPECT_EQ(toolbox::MemoryInUse(), before);

    CHandle h(10, false);
    h.Dispose();
    EXPECT_EQ(h.GetHandle(), nullptr);
    h.Dispose(); // nothing happens for null
    EXPECT_EQ(h.GetSize(), 0);
}

TEST(CHandleTest, EmptyThenReallocAndMemoryErrorsFail)
{
    CHandle h(16, true);
    // Empty takes the block away but keeps the handle, which is why Realloc can then give the same
    // handle a new block of 32 bytes.
    h.Empty();
    EXPECT_EQ(h.GetSize(), 0);
    h.Realloc(32);
    EXPECT_EQ(h.GetSize(), 32);
    h.Lock();
    EXPECT_TRUE(HGetState(h.GetHandle()) & kHandleLockedMask);
    h.Unlock();

    // With 100 bytes to spare, growing from 32 to 10,000 must fail. The budget outlives this test,
    // so it is set back to 0 before the checks. The failed call must leave the old size in place.
    toolbox::SetMemoryBudget(toolbox::MemoryInUse() + 100);
    EXPECT_THROW(h.SetSize(10'000), CException);
    toolbox::SetMemoryBudget(0);
    EXPECT_EQ(gLastError, memFullErr);
    EXPECT_EQ(h.GetSize(), 32);
}

TEST(ForgetFunctionsTest, ClearTheVariableAndRelease)
{
    Size before = toolbox::MemoryInUse();
    Handle h = NewHandle(100);
    // The address is passed so that the function can null the caller's variable; a second call
    // then finds null and does nothing.
    _TCLForgetHandle(&h);
    EXPECT_EQ(h, nullptr);
    _TCLForgetHandle(&h);
    Ptr p = NewPtr(100);
    _TCLForgetPtr(&p);
    EXPECT_EQ(p, nullptr);
    _TCLForgetPtr(&p);
    EXPECT_EQ(toolbox::MemoryInUse(), before);
}

TEST(ByteOrderTest, SwapsReverseEachValue)
{
    UInt8 bytes32[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    UInt32 words[2];
    // Copying through memcpy keeps to the aliasing rules and shows the order in memory: 1 2 3 4
    // becomes 4 3 2 1.
    std::memcpy(words, bytes32, 8);
    SwapBuffer32(words, 2);
    std::memcpy(bytes32, words, 8);
    EXPECT_EQ(std::vector<UInt8>(bytes32, bytes32 + 8), (std::vector<UInt8> { 4, 3, 2, 1, 8, 7, 6, 5 }));

    UInt8 bytes64[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    SInt64 wide;
    std::memcpy(&wide, bytes64, 8);
    SwapBuffer64(&wide, 1);
    std::memcpy(bytes64, &wide, 8);
    EXPECT_EQ(std::vector<UInt8>(bytes64, bytes64 + 8), (std::vector<UInt8> { 8, 7, 6, 5, 4, 3, 2, 1 }));

    UInt16 shorts[3] = { 0x0102, 0x0304, 0xA0B0 };
    SwapBuffer16(shorts, 2); // the count is in values: the third is left alone
    EXPECT_EQ(shorts[0], 0x0201);
    EXPECT_EQ(shorts[1], 0x0403);
    EXPECT_EQ(shorts[2], 0xA0B0);

    // A count of zero must touch nothing, so even a null buffer is accepted.
    SwapBuffer32(words, 0);
    SwapBuffer16(nullptr, 0);
}

// Long buffers go through whole vectors and then a tail of single words: every byte must land reversed within its
// own word, wherever the word sits, and no word past the count may change.
TEST(ByteOrderTest, LongBuffersSwapEveryWordAndStopAtTheCount)
{
    // The longest run is 40 values of 8 bytes, 320 of these 328 bytes, so one whole word is left
    // over to reveal a write past the count.
    constexpr size_t kBytes = 8 * 41;
    std::vector<UInt8> bytes(kBytes);
    for (size_t n = 0; n < kBytes; ++n)
        bytes[n] = UInt8(n * 7 + 3);
    auto expect = [&](const std::vector<UInt8>& swapped, size_t width, size_t count) {
        for (size_t n = 0; n < kBytes; ++n) {
            size_t word = n / width;
            // Gives the source of byte n. For width 4 and count 1, byte 1 comes from 0 + (3 - 1) =
            // 2, while byte 4 lies in word 1, past the count, and stays itself.
            size_t from = word < count ? word * width + (width - 1 - n % width) : n;
            ASSERT_EQ(swapped[n], bytes[from]) << "width " << width << ", count " << count << ", byte " << n;
        }
    };
    for (size_t count : { 0, 1, 7, 8, 15, 16, 17, 33, 40 }) {
        std::vector<UInt8> work = bytes;
        SwapBuffer16(reinterpret_cast<UInt16*>(work.data()), count);
        expect(work, 2, count);
        work = bytes;
        SwapBuffer32(reinterpret_cast<UInt32*>(work.data()), count);
        expect(work, 4, count);
        work = bytes;
        SwapBuffer64(reinterpret_cast<SInt64*>(work.data()), count);
        expect(work, 8, count);

        // Starting from a full copy makes the words past the count match already, so the final
        // comparison also catches a stray write there.
        std::vector<UInt8> big = bytes;
        CopyBigEndian32(reinterpret_cast<const UInt32*>(bytes.data()), reinterpret_cast<UInt32*>(big.data()), count);
        BigEndianInPlace32(reinterpret_cast<UInt32*>(big.data()), count);
        EXPECT_EQ(big, bytes) << "32-bit copy and back, count " << count;
        big = bytes;
        CopyBigEndian16(reinterpret_cast<const UInt16*>(bytes.data()), reinterpret_cast<UInt16*>(big.data()), count);
        BigEndianInPlace16(reinterpret_cast<UInt16*>(big.data()), count);
        EXPECT_EQ(big, bytes) << "16-bit copy and back, count " << count;
    }
}

TEST(ByteOrderTest, PlatformOrderMatchesTheCompiler)
{
    EXPECT_EQ(GetByteOrderFromPlatform(), __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 1 : 0);
}

} // namespace
