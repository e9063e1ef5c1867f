// Lock protocol and shared memory blocks: copy-on-write, lock counts and allocation failure.

#include "memory/XLock.h"
#include "memory/XMemoryBlock.h"
#include "memory/XMemoryHandle.h"
#include "memory/XMemoryManager.h"

#include "foundation/Failure.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <new>
#include <string>

using quorvex_test::FailureOf;

namespace {

class MemoryTest : public ::testing::Test {
protected:
    XMemoryManager manager;

    // Copies exactly GetSize() bytes, so the text must be at least that long. With "abcd" in a
    // handle of 4 the terminator is left out.
    static void Write(XMemoryHandle& handle, const char* text)
    {
        XLock lock(handle, kWriteLock);
        std::memcpy(handle.GetData(), text, handle.GetSize());
    }

    static std::string Read(const XMemoryHandle& handle)
    {
        // The string is built with an explicit length before the lock goes out of scope, so the
        // bytes are copied while the data may still be reached.
        XLock lock(handle, kReadLock);
        return std::string(static_cast<const char*>(handle.GetData()), handle.GetSize());
    }
};

TEST_F(MemoryTest, WriteThroughOneSharerLeavesTheOthersUnchanged)
{
    XMemoryHandle first(4);
    Write(first, "abcd");
    XMemoryHandle second(first);
    EXPECT_EQ(first.GetBlock(), second.GetBlock());
    // The write lock taken inside Write gives second a block of its own, so the shared "abcd"
    // stays with first.
    Write(second, "wxyz");
    EXPECT_EQ(Read(first), "abcd");
    EXPECT_EQ(Read(second), "wxyz");
    EXPECT_NE(first.GetBlock(), second.GetBlock());
}

TEST_F(MemoryTest, WriterHoldingAReadLockMovesTheOthersTogether)
{
    XMemoryHandle writer(4);
    Write(writer, "abcd");
    XMemoryHandle second(writer), third(writer);
    // This lock lets the test hold on to an address across the write lock below. As the writer's
    // data has to stay there, the two unlocked sharers are the ones that move, to one block
    // between them.
    XLock readLock(writer, kReadLock);
    const void* before = writer.GetData();
    {
        XLock writeLock(writer, kWriteLock);
        EXPECT_EQ(writer.GetData(), before);
        static_cast<char*>(writer.GetData())[0] = 'Z';
    }
    EXPECT_EQ(second.GetBlock(), third.GetBlock());
    EXPECT_NE(second.GetBlock(), writer.GetBlock());
    EXPECT_EQ(Read(second), "abcd");
    EXPECT_EQ(Read(third), "abcd");
    // The inner write lock has ended, which leaves the one count of readLock.
    EXPECT_EQ(writer.GetBlock()->GetLockCount(), 1);
}

TEST_F(MemoryTest, WriteWhileAnotherSharerIsLockedFailsAndMovesNobody)
{
    XMemoryHandle writer(4), second(4);
    Write(writer, "abcd");
    second = writer;
    XMemoryHandle third(writer);
    XLock readLock(writer, kReadLock);
    // A second handle on the block is now locked too, so it cannot be moved away to make room for
    // a write. After the refusal the block still counts two locks, one through writer and one
    // through third, while writer itself counts one.
    XLock otherLock(third, kReadLock);
    EXPECT_EQ(FailureOf([&] { XLock writeLock(writer, kWriteLock); }), kAssertionFailure);
    EXPECT_EQ(second.GetBlock(), writer.GetBlock());
    EXPECT_EQ(third.GetBlock(), writer.GetBlock());
    EXPECT_EQ(writer.GetLockCount(), 1);
    EXPECT_EQ(writer.GetBlock()->GetLockCount(), 2);
}

TEST_F(MemoryTest, FailedAllocationLeavesTheCountsAsTheyWere)
{
    XMemoryHandle handle(std::numeric_limits<std::size_t>::max() / 2);
    // Constructing the handle succeeds at this size; it is the lock that runs out of memory. The
    // extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_THROW((XLock { handle, kReadLock }), std::bad_alloc);
    EXPECT_EQ(handle.GetLockCount(), 0);
    EXPECT_EQ(handle.GetBlock()->GetLockCount(), 0);

    // A shared block whose private copy cannot be had stays shared and unlocked.
    XMemoryHandle copy(handle);
    EXPECT_THROW((XLock { copy, kWriteLock }), std::bad_alloc);
    EXPECT_EQ(copy.GetBlock(), handle.GetBlock());
    EXPECT_EQ(copy.GetLockCount(), 0);
    EXPECT_EQ(handle.GetBlock()->GetLockCount(), 0);
}

TEST_F(MemoryTest, ResizeKeepsTheLeadingBytesAndDetachesFromSharers)
{
    XMemoryHandle handle(4);
    Write(handle, "abcd");
    XMemoryHandle sharer(handle);
    handle.Resize(6);
    // Only the first four of the six bytes are compared; the test claims nothing about the two
    // added ones.
    EXPECT_EQ(Read(handle).substr(0, 4), "abcd");
    EXPECT_EQ(Read(sharer), "abcd");
    handle.Resize(2);
    EXPECT_EQ(Read(handle), "ab");

    sharer.Empty();
    EXPECT_EQ(sharer.GetSize(), 4u);
    EXPECT_EQ(handle.GetBlock()->GetReferenceCount(), 1u);
}

TEST_F(MemoryTest, EmptyHandleLocksClearsAndCopies)
{
    XMemoryHandle empty(0), other(0);
    {
        XLock lock(empty, kWriteLock);
        EXPECT_NE(empty.GetData(), nullptr);
    }
    empty.Clear(7);
    empty.CopyDataTo(other);
    EXPECT_EQ(Read(other), "");
}

TEST_F(MemoryTest, LockedHandleRefusesAssignmentAndDataNeedsALock)
{
    XMemoryHandle handle(4), other(4);
    {
        XLock lock(handle, kReadLock);
        EXPECT_EQ(FailureOf([&] { handle = other; }), kAssertionFailure);
        EXPECT_EQ(FailureOf([&] { handle.Resize(8); }), kAssertionFailure);
    }
    EXPECT_EQ(FailureOf([&] { handle.GetData(); }), kAssertionFailure);
}

TEST_F(MemoryTest, ScopedLocksCountIndependently)
{
    XMemoryHandle handle(4);
    {
        XLock first(handle, kReadLock);
        XLock second(first);
        EXPECT_EQ(handle.GetLockCount(), 2);
        // Both locks are on the same handle, so the count must come out at 2 again after the
        // assignment, and self-assignment must not drop a lock either.
        second = first;
        second = second;
        EXPECT_EQ(handle.GetLockCount(), 2);
        {
            XLock write(handle, kWriteLock);
            XLock read(handle, kReadLock);
        }
        EXPECT_EQ(handle.GetLockCount(), 2);
    }
    EXPECT_EQ(handle.GetLockCount(), 0);
}

} // namespace
