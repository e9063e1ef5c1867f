#include "XStorageCache.h"

#include <fftw3.h>

#include <sys/mman.h>

#include <cstdlib>

#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Cache {
    std::mutex guard;
    std::vector<std::pair<void*, std::size_t>> kept;
    std::size_t largeInUse = 0;
};

// Large storage on pages of 2 MB where the system gives them: the transforms along z and the passes over a
// spectrum's planes reach values a plane apart, each on a page of its own with pages of 4 KB.
constexpr std::size_t kHugePage = std::size_t(2) << 20;

void* LargeStorage(std::size_t size)
{
    void* data = nullptr;
    if (posix_memalign(&data, kHugePage, size) != 0)
        return nullptr;
    madvise(data, size, MADV_HUGEPAGE);
    return data;
}

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

} // namespace

void* XStorageCache::Take(std::size_t size)
{
    if (size >= kLargeSize) {
        Cache& cache = TheCache();
        std::lock_guard<std::mutex> hold(cache.guard);
        for (auto i = cache.kept.begin(); i != cache.kept.end(); ++i)
            if (i->second == size) {
                void* data = i->first;
                cache.kept.erase(i);
                ++cache.largeInUse;
                return data;
            }
        void* data = LargeStorage(size);
        if (data)
            ++cache.largeInUse;
        return data;
    }
    // A block of size 0 still gets a valid address.
    return fftwf_malloc(size == 0 ? 1 : size);
}

void XStorageCache::Give(void* data, std::size_t size) noexcept
{
    if (!data)
        return;
    if (size < kLargeSize) {
        fftwf_free(data);
        return;
    }
    Cache& cache = TheCache();
    std::vector<std::pair<void*, std::size_t>> released;
    {
        std::lock_guard<std::mutex> hold(cache.guard);
        --cache.largeInUse;
        if (cache.largeInUse > 0 && cache.kept.size() < kMaxKept) {
            cache.kept.emplace_back(data, size);
            return;
        }
        released.swap(cache.kept);
    }
    std::free(data);
    for (const auto& piece : released)
        std::free(piece.first);
}

std::size_t XStorageCache::KeptBytes()
{
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> hold(cache.guard);
    std::size_t bytes = 0;
    for (const auto& piece : cache.kept)
        bytes += piece.second;
    return bytes;
}
