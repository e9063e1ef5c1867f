#include "image/SpareImageBlock.h"

#include <cstring>
#include <mutex>

namespace {

// Below this an image costs the system little to map afresh.
constexpr Size kSmallestSpare = Size(1) << 20;

struct Spare {
    std::mutex lock;
    Handle block = nullptr;
};

Spare& TheSpare()
{
    static Spare spare;
    return spare;
}

// The spare when it has that size, no longer the spare.
Handle TakeSpare(SInt32 size)
{
    Spare& spare = TheSpare();
    std::lock_guard<std::mutex> hold(spare.lock);
    if (!spare.block || GetHandleSize(spare.block) != size)
        return nullptr;
    Handle block = spare.block;
    spare.block = nullptr;
    return block;
}

// The spare becomes block; the one before is answered.
Handle ExchangeSpare(Handle block)
{
    Spare& spare = TheSpare();
    std::lock_guard<std::mutex> hold(spare.lock);
    Handle before = spare.block;
    spare.block = block;
    return before;
}

} // namespace

Handle TakeImageBlock(SInt32 size)
{
    if (Handle block = TakeSpare(size)) {
        std::memset(*block, 0, size_t(size));
        return block;
    }
    Handle block = NewHandleClear(size);
    if (!block) {
        // The spare's memory may be what is missing.
        DropSpareImageBlock();
        block = NewHandleClear(size);
    }
    return block;
}

void GiveBackImageBlock(Handle block)
{
    if (!block)
        return;
    if (!*block || GetHandleSize(block) < kSmallestSpare) {
        DisposeHandle(block);
        return;
    }
    HUnlock(block);
    HNoPurge(block);
    if (Handle replaced = ExchangeSpare(block))
        DisposeHandle(replaced);
}

void DropSpareImageBlock()
{
    if (Handle dropped = ExchangeSpare(nullptr))
        DisposeHandle(dropped);
}
