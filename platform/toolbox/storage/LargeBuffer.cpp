#include "toolbox/storage/LargeBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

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

} // namespace

void* AllocateLargeBlock(size_t bytes)
{
    if (bytes == 0 || bytes > SIZE_MAX - kHugePage * 2)
        return nullptr;
    size_t length = PageRounded(bytes);
    // Mapped with room to spare, then trimmed to start on a 2 MB boundary.
    void* mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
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

void FreeLargeBlock(void* block, size_t bytes)
{
    if (block)
        munmap(block, PageRounded(bytes));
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
    fBytes = static_cast<unsigned char*>(IsLarge(bytes) ? AllocateLargeBlock(bytes) : std::malloc(bytes ? bytes : 1));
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
{
}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept
{
    if (this != &other) {
        reset();
        fBytes = std::exchange(other.fBytes, nullptr);
        fSize = std::exchange(other.fSize, 0);
    }
    return *this;
}

void LargeBuffer::reset()
{
    if (IsLarge(fSize))
        FreeLargeBlock(fBytes, fSize);
    else
        std::free(fBytes);
    fBytes = nullptr;
    fSize = 0;
}

} // namespace toolbox
