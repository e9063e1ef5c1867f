/*
 * Exercises the handle and pointer calls of the memory manager: sizes, state bits, refusal of bad
 * handles, purging under a budget, moves on resizing, Munger and use from several threads. Results
 * are judged by the returned value and by MemError, which later calls replace, so it is read right
 * after the call it belongs to. Budget and grow-zone procedure are global to the manager, which is
 * why the tests share a fixture that puts both back.
 */
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Restores an unlimited budget and no grow-zone procedure after each test.
class MemoryTest : public testing::Test {
protected:
    void TearDown() override
    {
        SetGrowZone(nullptr);
        toolbox::SetMemoryBudget(0);
    }
};

// Shared with ReleaseReserve, which receives nothing but a size and so has to find the reserve and
// its call count in globals.
Handle gReserve = nullptr;
int gGrowZoneCalls = 0;

// Gives up the reserve once and reports the bytes freed; with no reserve left it returns 0, which
// tells the manager that nothing more can be had.
long ReleaseReserve(Size)
{
    ++gGrowZoneCalls;
    if (!gReserve)
        return 0;
    // Read before disposal, because a disposed handle reports size 0.
    Size freed = GetHandleSize(gReserve);
    DisposeHandle(gReserve);
    gReserve = nullptr;
    return freed;
}

TEST_F(MemoryTest, HandleLifecycleAndState)
{
    Handle h = NewHandleClear(10);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(h), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ((*h)[i], 0);
    // The way back from a block's address to its handle.
    EXPECT_EQ(RecoverHandle(*h), h);

    HLock(h);
    HPurge(h);
    HSetRBit(h);
    EXPECT_EQ(UInt8(HGetState(h)), kHandleLockedMask | kHandlePurgeableMask | kHandleIsResourceMask);
    // The saved byte carries all three flags, so one HSetState brings them back after they were
    // cleared one by one.
    HandleState saved = HGetState(h);
    HUnlock(h);
    HNoPurge(h);
    HClrRBit(h);
    EXPECT_EQ(HGetState(h), 0);
    HSetState(h, saved);
    EXPECT_EQ(HGetState(h), saved);
    HSetState(h, 0);

    // Growing from 10 to 100000 bytes may move the block, so *h is read afresh afterwards and the
    // old text must have come along.
    std::memcpy(*h, "abcdefghij", 10);
    SetHandleSize(h, 100000);
    ASSERT_EQ(MemError(), noErr);
    EXPECT_EQ(std::memcmp(*h, "abcdefghij", 10), 0);
    SetHandleSize(h, 3);
    EXPECT_EQ(GetHandleSize(h), 3);

    // HandToHand replaces the handle it is given with a duplicate, so the variable starts as h and
    // ends as a different handle with the same 3 bytes.
    Handle copy = h;
    ASSERT_EQ(HandToHand(&copy), noErr);
    EXPECT_NE(copy, h);
    EXPECT_EQ(std::memcmp(*copy, "abc", 3), 0);
    // Appends the first handle's bytes to the second: "abc" after "abc" makes 6 bytes, and h
    // itself stays as it was.
    ASSERT_EQ(HandAndHand(h, copy), noErr);
    EXPECT_EQ(GetHandleSize(copy), 6);
    EXPECT_EQ(std::memcmp(*copy, "abcabc", 6), 0);
    DisposeHandle(copy);
    DisposeHandle(h);
    EXPECT_EQ(MemError(), noErr);
}

TEST_F(MemoryTest, BadHandlesAreRefusedNotTouched)
{
    SetHandleSize(nullptr, 4);
    EXPECT_EQ(MemError(), nilHandleErr);
    EXPECT_EQ(GetHandleSize(nullptr), 0);
    EXPECT_EQ(MemError(), nilHandleErr);

    // Has the shape of a handle, an address holding a master pointer, but was never made by the
    // manager. Such an address gives memWZErr, while a null handle gives nilHandleErr.
    Ptr bogus[2] = {nullptr, nullptr};
    Handle notAHandle = bogus;
    EXPECT_EQ(GetHandleSize(notAHandle), 0);
    EXPECT_EQ(MemError(), memWZErr);
    DisposeHandle(notAHandle);
    EXPECT_EQ(MemError(), memWZErr);
    EXPECT_EQ(NewHandle(-1), nullptr);
    EXPECT_EQ(MemError(), memSCErr);
}

TEST_F(MemoryTest, DisposedHandlesAndPointersIntoHandlesAreRefused)
{
    Handle h = NewHandle(8);
    Handle other = NewHandle(8);
    ASSERT_TRUE(h && other);
    // One byte into a real handle: being close to a live record must not count as being one.
    Handle inside = reinterpret_cast<Handle>(reinterpret_cast<char*>(h) + 1);
    EXPECT_EQ(GetHandleSize(inside), 0);
    EXPECT_EQ(MemError(), memWZErr);
    EXPECT_EQ(RecoverHandle(*other), other);

    DisposeHandle(h);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_FALSE(toolbox::IsValidHandle(h));
    EXPECT_EQ(GetHandleSize(h), 0);
    EXPECT_EQ(MemError(), memWZErr);
    // A second disposal is refused with an error and leaves the neighbouring handle intact.
    DisposeHandle(h);
    EXPECT_EQ(MemError(), memWZErr);
    EXPECT_EQ(GetHandleSize(other), 8);
    DisposeHandle(other);
}

TEST_F(MemoryTest, PurgeAndReallocate)
{
    Handle h = NewHandle(64);
    HPurge(h);
    // Purging drops the block but keeps the handle, which stays usable with size 0. SetHandleSize
    // cannot revive it; ReallocateHandle gives it a new block.
    EmptyHandle(h);
    EXPECT_TRUE(toolbox::IsPurged(h));
    EXPECT_EQ(GetHandleSize(h), 0);
    SetHandleSize(h, 8);
    EXPECT_EQ(MemError(), nilHandleErr);
    ReallocateHandle(h, 32);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_FALSE(toolbox::IsPurged(h));
    EXPECT_EQ(GetHandleSize(h), 32);

    // A lock outranks emptying: the call fails with memPurErr and the block stays.
    HLock(h);
    EmptyHandle(h);
    EXPECT_EQ(MemError(), memPurErr);
    EXPECT_FALSE(toolbox::IsPurged(h));
    DisposeHandle(h);

    Handle empty = NewEmptyHandle();
    EXPECT_TRUE(toolbox::IsPurged(empty));
    DisposeHandle(empty);
}

TEST_F(MemoryTest, BudgetPurgesThenAsksTheGrowZone)
{
    // The limit is set relative to what is already in use, so blocks alive before this test do not
    // upset the sums below.
    Size base = toolbox::MemoryInUse();
    toolbox::SetMemoryBudget(base + 10000);

    Handle purgeable = NewHandle(4000);
    HPurge(purgeable);
    gReserve = NewHandle(4000);
    gGrowZoneCalls = 0;
    SetGrowZone(ReleaseReserve);

    // 4000 + 4000 + 5000 does not fit: the purgeable block goes first, and that is enough.
    Handle big = NewHandle(5000);
    // Purging 4000 leaves 4000 + 5000 = 9000 of 10000, so the grow zone need not be called.
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(toolbox::IsPurged(purgeable));
    EXPECT_EQ(gGrowZoneCalls, 0);

    // Now only the grow zone's reserve can make room.
    Handle bigger = NewHandle(4500);
    // 9000 + 4500 is too much and nothing purgeable is left; giving up the reserve makes it 5000 +
    // 4500 = 9500.
    ASSERT_NE(bigger, nullptr);
    EXPECT_EQ(gGrowZoneCalls, 1);
    EXPECT_EQ(gReserve, nullptr);

    // Nothing left to give: the request fails and nothing changes.
    EXPECT_EQ(NewPtr(5000), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
    // Growing by 1000 would reach 10500, so the handle must keep its 5000 bytes.
    SetHandleSize(big, 6000);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(GetHandleSize(big), 5000);
    EXPECT_LE(MaxBlock(), 10000 - 9500);

    DisposeHandle(big);
    DisposeHandle(bigger);
    DisposeHandle(purgeable);
    EXPECT_EQ(toolbox::MemoryInUse(), base);
}

TEST_F(MemoryTest, PointersAndBlockMoves)
{
    Ptr p = NewPtrClear(8);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GetPtrSize(p), 8);
    SetPtrSize(p, 4);
    EXPECT_EQ(GetPtrSize(p), 4);
    // A pointer's block cannot move, since callers hold its address, so growth to 1 MiB is refused
    // even without a budget.
    SetPtrSize(p, 1 << 20);
    EXPECT_EQ(MemError(), memFullErr);
    std::memcpy(p, "abcd", 4);
    // Copying forward byte by byte would smear the first letter into "aaaa"; the result must be
    // "aabc".
    BlockMove(p, p + 1, 3); // overlapping
    EXPECT_EQ(std::memcmp(p, "aabc", 4), 0);
    BlockZero(p, 4);
    EXPECT_EQ(p[3], 0);
    DisposePtr(p);
    EXPECT_EQ(MemError(), noErr);
}

// Blocks cross between the heap and the large-page path as they are resized: contents must follow them.
TEST_F(MemoryTest, HandlesKeepTheirBytesAcrossTheLargeBlockSize)
{
    const Size small = 1000;
    const Size large = Size(6) << 20;
    Handle h = NewHandleClear(large);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ((*h)[0], 0);
    EXPECT_EQ((*h)[large - 1], 0);
    for (Size n = 0; n < large; n += 4093)
        (*h)[n] = char(n / 4093);
    // From 6 MiB the handle goes to 12 MiB, to one byte over 6 MiB, down to 1000 bytes and back up
    // to 6 MiB.
    for (Size size : { large * 2, large + 1, small, large }) {
        SetHandleSize(h, size);
        ASSERT_EQ(MemError(), noErr) << size;
        ASSERT_EQ(GetHandleSize(h), size);
        for (Size n = 0; n < std::min(size, small); n += 4093)
            ASSERT_EQ((*h)[n], char(n / 4093)) << size;
    }
    DisposeHandle(h);
    EXPECT_EQ(MemError(), noErr);

    Ptr p = NewPtrClear(large);
    ASSERT_NE(p, nullptr);
    // The whole 6 MiB is compared, so stale bytes from a reused block would show anywhere.
    std::vector<char> zeros(size_t(large), 0);
    EXPECT_EQ(std::memcmp(p, zeros.data(), zeros.size()), 0);
    DisposePtr(p);
}

// A handle grown a few bytes at a time, with other blocks made behind it each time, moves only now and then: the
// bytes copied by its moves stay a small multiple of its final size, not quadratic in it.
TEST_F(MemoryTest, HandlesGrownInSmallStepsSeldomMove)
{
    const Size step = 4;
    const Size last = 200000;
    Handle h = NewHandle(0);
    ASSERT_NE(h, nullptr);
    std::vector<Ptr> behind;
    Size moved = 0;
    for (Size size = step; size <= last; size += step) {
        Ptr before = *h;
        SetHandleSize(h, size);
        ASSERT_EQ(MemError(), noErr);
        ASSERT_EQ(GetHandleSize(h), size);
        // A changed address means the old contents, size - step bytes, were copied. Moving at each
        // of the 50000 steps would add up to about 5 billion bytes, against the 800000 allowed
        // below.
        if (*h != before)
            moved += size - step;
        // Each 4-byte step stores its own size, so the later pass can tell whether the moves kept
        // every piece in place.
        SInt32 mark = SInt32(size);
        std::memcpy(*h + size - step, &mark, sizeof mark);
        // Takes up room behind the handle, so that growing in place is not had for free.
        behind.push_back(NewPtr(24));
    }
    EXPECT_LT(moved, 4 * last);
    for (Size size = step; size <= last; size += step) {
        SInt32 stored = 0;
        std::memcpy(&stored, *h + size - step, sizeof stored);
        ASSERT_EQ(stored, SInt32(size));
    }
    SetHandleSize(h, 10);
    EXPECT_EQ(GetHandleSize(h), 10);
    for (Ptr p : behind)
        DisposePtr(p);
    DisposeHandle(h);
    EXPECT_EQ(MemError(), noErr);
}

// A small handle that shrinks and grows back again and again, as a region does while a shape is dragged, keeps its
// bytes where they are once it has grown, however many blocks are made behind it.
TEST_F(MemoryTest, HandlesShrunkAndGrownBackStayWhereTheyAre)
{
    Handle h = NewHandle(10);
    ASSERT_NE(h, nullptr);
    SetHandleSize(h, 200);
    std::memset(*h, 7, 10);
    // Taken after the growth to 200 bytes, the largest size used here, as that first resize is
    // allowed to move the block.
    const Ptr grown = *h;
    std::vector<Ptr> behind;
    // Sizes swing between 10 to 16 bytes and 200 down to 101. They never fall below 10, so the
    // first ten bytes must survive.
    for (int n = 0; n < 100; ++n) {
        SetHandleSize(h, 10 + n % 7);
        ASSERT_EQ(GetHandleSize(h), 10 + n % 7);
        behind.push_back(NewPtr(16));
        SetHandleSize(h, 200 - n);
        ASSERT_EQ(MemError(), noErr);
        ASSERT_EQ(*h, grown) << n;
    }
    EXPECT_EQ(std::count(*h, *h + 10, 7), 10);
    for (Ptr p : behind)
        DisposePtr(p);
    DisposeHandle(h);
}

TEST_F(MemoryTest, MungerSearchesReplacesAndInserts)
{
    Handle h = nullptr;
    ASSERT_EQ(PtrToHand("one two one", &h, 11), noErr);
    // A null replacement makes this a plain search, returning the offset of the match.
    EXPECT_EQ(Munger(h, 0, "two", 3, nullptr, 0), 4);
    // Replacing returns the offset just past the new text: 0 + 5. The handle grows from 11 to 13
    // bytes.
    EXPECT_EQ(Munger(h, 0, "one", 3, "three", 5), 5);
    EXPECT_EQ(std::string(*h, size_t(GetHandleSize(h))), "three two one");
    // Without a match the result is -1 and the "x" is not inserted, as the next string shows.
    EXPECT_EQ(Munger(h, 6, "zzz", 3, "x", 1), -1);
    // With a null target of length 0 nothing is searched for and the text goes in at the offset.
    EXPECT_EQ(Munger(h, 0, nullptr, 0, ">", 1), 1);
    EXPECT_EQ(std::string(*h, size_t(GetHandleSize(h))), ">three two one");
    DisposeHandle(h);
}

} // namespace

namespace {

// Threads that make, grow, lock, look at and dispose of handles of their own while the others do, with enough
// handles for the pool to add slabs while they are being looked up, and one thread asking about the others'
// handles and about pointers that are none: every handle keeps its size, state and bytes, every answer is right.
TEST_F(MemoryTest, HandlesOfSeveralThreadsStayTheirOwn)
{
    constexpr int kWorkers = 4;
    constexpr int kHandles = 6000;
    const Size before = toolbox::MemoryInUse();
    std::atomic<bool> working = true;
    std::atomic<int> faults = 0;
    // Sized before the threads start, and each worker touches just its own element, so the vectors
    // need no lock.
    std::vector<std::vector<Handle>> made(kWorkers);
    std::vector<std::thread> threads;
    for (int worker = 0; worker < kWorkers; ++worker) {
        threads.emplace_back([&, worker] {
            std::vector<Handle>& handles = made[size_t(worker)];
            for (int n = 0; n < kHandles; ++n) {
                // Sizes run from 0 to 39, so empty handles are covered too; growing by 8 then
                // gives 8 to 47.
                Handle h = NewHandle(n % 40);
                if (!h || GetHandleSize(h) != n % 40) {
                    ++faults;
                    continue;
                }
                std::memset(*h, worker + 1, size_t(n % 40));
                SetHandleSize(h, n % 40 + 8);
                std::memset(*h + n % 40, worker + 1, 8);
                HLock(h);
                if (GetHandleSize(h) != n % 40 + 8 || !(HGetState(h) & kHandleLockedMask))
                    ++faults;
                HUnlock(h);
                handles.push_back(h);
                // Every third round disposes of the middle handle, 2000 of 6000, so records are
                // released and reused while other threads look theirs up.
                if (n % 3 == 0) {
                    DisposeHandle(handles[handles.size() / 2]);
                    handles.erase(handles.begin() + long(handles.size() / 2));
                }
            }
            // A second look once all of this worker's changes are done: a byte from another
            // worker, or a leftover lock, counts as a fault.
            for (Handle h : handles) {
                const Size size = GetHandleSize(h);
                for (Size i = 0; i < size; ++i)
                    faults += (*h)[i] != char(worker + 1);
                faults += HGetState(h) != 0;
            }
        });
    }
    std::thread asking([&] {
        char notAHandle[64] = {};
        while (working) {
            faults += toolbox::IsValidHandle(reinterpret_cast<Handle>(notAHandle));
            faults += GetHandleSize(reinterpret_cast<Handle>(notAHandle + 8)) != 0;
            // Expects this thread's own error: one value shared by all threads would be
            // overwritten by the workers' successful calls.
            faults += MemError() != memWZErr;
        }
    });
    for (std::thread& thread : threads)
        thread.join();
    // Cleared after the workers have finished, so the questions go on during all their work, and
    // before joining the asking thread, which loops until it sees the change.
    working = false;
    asking.join();
    EXPECT_EQ(faults, 0);
    for (const std::vector<Handle>& handles : made) {
        EXPECT_EQ(handles.size(), size_t(kHandles - kHandles / 3));
        for (Handle h : handles) {
            EXPECT_TRUE(toolbox::IsValidHandle(h));
            // Disposed of on the main thread, though made on others; the bytes in use must still
            // return to the starting figure.
            DisposeHandle(h);
        }
    }
    EXPECT_EQ(toolbox::MemoryInUse(), before);
}

} // namespace
