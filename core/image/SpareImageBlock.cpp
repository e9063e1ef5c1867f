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

thread_local bool tEveryPixelWritten = false;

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

// Clears what of the spare its next image does not set itself.
void ClearForReuse(Handle block, SInt32 size, long rowBytes, long rowUsed)
{
    auto* bytes = reinterpret_cast<unsigned char*>(*block);
    if (!tEveryPixelWritten || rowBytes <= 0 || rowUsed < 0 || rowUsed >= rowBytes || size % rowBytes != 0) {
        std::memset(bytes, 0, size_t(size));
        return;
    }
    for (long offset = rowUsed; offset < size; offset += rowBytes)
        std::memset(bytes + offset, 0, size_t(rowBytes - rowUsed));
}

} // namespace

Handle TakeImageBlock(SInt32 size, long rowBytes, long rowUsed)
{
    if (Handle block = TakeSpare(size)) {
        ClearForReuse(block, size, rowBytes, rowUsed);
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

EveryPixelWritten::EveryPixelWritten()
    : fBefore(tEveryPixelWritten)
{
    tEveryPixelWritten = true;
}

EveryPixelWritten::~EveryPixelWritten()
{
    tEveryPixelWritten = fBefore;
}
