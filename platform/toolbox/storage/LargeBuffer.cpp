#include "toolbox/storage/LargeBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace toolbox {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

size_t PageRounded(size_t bytes)
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

bool IsLarge(size_t bytes)
{
    return bytes >= kLargeBlockSize;
}

void Unmap(void* block, size_t length)
{
    munmap(block, length);
}

// Freed large blocks, kept mapped with their pages handed to the kernel to take back whenever it needs them
// (MADV_FREE). A block of the same size asked for again is cleared and handed out without page faults, in pages
// the machine still backs: reopening a document or a movie asks for the same sizes as the one just closed, and on a
// virtual machine memory given back to the kernel can cost many times its clearing to have again. Bounded to an
// eighth of the machine's memory.
class FreedBlocks {
public:
    static FreedBlocks& Shared()
    {
        static FreedBlocks freed;
        return freed;
    }

    // A kept block of exactly length bytes (page-rounded), taken out; nullptr when there is none.
    void* Take(size_t length)
    {
        std::lock_guard<std::mutex> lock(fMutex);
        auto found = fBlocks.find(length);
        if (found == fBlocks.end())
            return nullptr;
        void* block = found->second;
        fBlocks.erase(found);
        fTotal -= length;
        return block;
    }

    // Keeps the block; false (the block untouched) when it would pass the bound or the kernel cannot take its
    // pages lazily.
    bool Keep(void* block, size_t length)
    {
        std::lock_guard<std::mutex> lock(fMutex);
        if (fTotal + length > Bound() || madvise(block, length, MADV_FREE) != 0)
            return false;
        fBlocks.emplace(length, block);
        fTotal += length;
        return true;
    }

    void ReleaseAll()
    {
        std::multimap<size_t, void*> unmapped;
        {
            std::lock_guard<std::mutex> lock(fMutex);
            unmapped.swap(fBlocks);
            fTotal = 0;
        }
        for (const auto& [length, block] : unmapped)
            Unmap(block, length);
    }

private:
    static size_t Bound()
    {
        static const size_t bound = size_t(sysconf(_SC_PHYS_PAGES)) * size_t(sysconf(_SC_PAGESIZE)) / 8;
        return bound;
    }

    std::mutex fMutex;
    std::multimap<size_t, void*> fBlocks;
    size_t fTotal = 0;
};

// Freed scratch blocks, newest last. Bounded so an idle program holds little: a few blocks, 64 MB at most.
class KeptBlocks {
public:
    static KeptBlocks& Shared()
    {
        static KeptBlocks kept;
        return kept;
    }

    // A kept block of at least bytes and not wastefully larger, taken out of the cache; nullptr when none fits.
    void* Take(size_t bytes, size_t& mapped)
    {
        std::lock_guard<std::mutex> lock(fMutex);
        size_t wanted = PageRounded(bytes);
        size_t best = fBlocks.size();
        for (size_t n = 0; n < fBlocks.size(); ++n) {
            size_t size = fBlocks[n].size;
            if (size >= wanted && size - wanted <= wanted / 4 && (best == fBlocks.size() || size < fBlocks[best].size))
                best = n;
        }
        if (best == fBlocks.size())
            return nullptr;
        Block block = fBlocks[best];
        fBlocks.erase(fBlocks.begin() + std::ptrdiff_t(best));
        fTotal -= block.size;
        mapped = block.size;
        return block.start;
    }

    void Give(void* start, size_t bytes)
    {
        size_t size = PageRounded(bytes);
        if (size > kMaxTotal) {
            FreeLargeBlock(start, size);
            return;
        }
        std::vector<Block> unmapped;
        {
            std::lock_guard<std::mutex> lock(fMutex);
            while (!fBlocks.empty() && (fBlocks.size() >= kMaxBlocks || fTotal + size > kMaxTotal)) {
                unmapped.push_back(fBlocks.front());
                fTotal -= fBlocks.front().size;
                fBlocks.erase(fBlocks.begin());
            }
            fBlocks.push_back({ start, size });
            fTotal += size;
        }
        for (const Block& block : unmapped)
            FreeLargeBlock(block.start, block.size);
    }

    void ReleaseAll()
    {
        std::vector<Block> unmapped;
        {
            std::lock_guard<std::mutex> lock(fMutex);
            unmapped.swap(fBlocks);
            fTotal = 0;
        }
        for (const Block& block : unmapped)
            FreeLargeBlock(block.start, block.size);
    }

private:
    struct Block {
        void* start;
        size_t size;
    };
    static constexpr size_t kMaxBlocks = 4;
    static constexpr size_t kMaxTotal = size_t(64) << 20;

    std::mutex fMutex;
    std::vector<Block> fBlocks;
    size_t fTotal = 0;
};

// A block of bytes: a freed one of the same size kept for reuse (cleared when clear says), else fresh zeroed
// pages; nullptr when there is no memory.
void* LargeBlock(size_t bytes, bool clear)
{
    if (bytes == 0 || bytes > SIZE_MAX - kHugePage * 2)
        return nullptr;
    size_t length = PageRounded(bytes);
    if (void* kept = FreedBlocks::Shared().Take(length)) {
        if (clear)
            std::memset(kept, 0, length);
        return kept;
    }
    // Mapped with room to spare, then trimmed to start on a 2 MB boundary.
    void* mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        // Scratch blocks kept for reuse are the first memory to give up.
        ReleaseKeptScratchBlocks();
        mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    }
    if (mapped == MAP_FAILED)
        return nullptr;
    auto start = reinterpret_cast<uintptr_t>(mapped);
    uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    size_t tail = (start + length + kHugePage) - (aligned + length);
    if (tail)
        munmap(reinterpret_cast<void*>(aligned + length), tail);
    auto* block = reinterpret_cast<void*>(aligned);
    madvise(block, length, MADV_HUGEPAGE); // only advice: small pages still work
    return block;
}

} // namespace

void* AllocateLargeBlock(size_t bytes)
{
    return LargeBlock(bytes, true);
}

void FreeLargeBlock(void* block, size_t bytes)
{
    if (block && !FreedBlocks::Shared().Keep(block, PageRounded(bytes)))
        Unmap(block, PageRounded(bytes));
}

void* ResizeLargeBlock(void* block, size_t oldBytes, size_t newBytes)
{
    if (PageRounded(newBytes) == PageRounded(oldBytes))
        return block;
    void* grown = AllocateLargeBlock(newBytes);
    if (!grown)
        return nullptr;
    std::memcpy(grown, block, oldBytes < newBytes ? oldBytes : newBytes);
    FreeLargeBlock(block, oldBytes);
    return grown;
}

LargeBuffer::LargeBuffer(size_t bytes)
    : fSize(bytes)
{
    if (IsLarge(bytes)) {
        fBytes = static_cast<unsigned char*>(KeptBlocks::Shared().Take(bytes, fMapped));
        if (!fBytes) {
            // Scratch bytes are not cleared: a freed block taken again keeps what it held.
            fBytes = static_cast<unsigned char*>(LargeBlock(bytes, false));
            fMapped = PageRounded(bytes);
        }
    } else {
        fBytes = static_cast<unsigned char*>(std::malloc(bytes ? bytes : 1));
    }
    if (!fBytes)
        throw std::bad_alloc();
}

LargeBuffer::~LargeBuffer()
{
    reset();
}

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : fBytes(std::exchange(other.fBytes, nullptr))
    , fSize(std::exchange(other.fSize, 0))
    , fMapped(std::exchange(other.fMapped, 0))
{
}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept
{
    if (this != &other) {
        reset();
        fBytes = std::exchange(other.fBytes, nullptr);
        fSize = std::exchange(other.fSize, 0);
        fMapped = std::exchange(other.fMapped, 0);
    }
    return *this;
}

void LargeBuffer::reset()
{
    if (IsLarge(fSize)) {
        if (fBytes)
            KeptBlocks::Shared().Give(fBytes, fMapped);
    } else {
        std::free(fBytes);
    }
    fBytes = nullptr;
    fSize = 0;
    fMapped = 0;
}

void ReleaseKeptScratchBlocks()
{
    KeptBlocks::Shared().ReleaseAll();
    FreedBlocks::Shared().ReleaseAll();
}

} // namespace toolbox
