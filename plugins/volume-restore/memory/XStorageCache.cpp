#include "XStorageCache.h"

#include <fftw3.h>

#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Cache {
    std::mutex guard;
    std::vector<std::pair<void*, std::size_t>> kept;
    std::size_t largeInUse = 0;
};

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
        void* data = fftwf_malloc(size);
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
    fftwf_free(data);
    for (const auto& piece : released)
        fftwf_free(piece.first);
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
