/*
 * Stands in for fftwf_malloc: while a ShortMemory object lives, requests of at least its size
 * return null and are counted, and smaller ones go on to the library.
 */
#include "ShortMemory.h"

#include <atomic>
#include <dlfcn.h>
#include <limits>

namespace {

std::atomic<std::size_t> refusedFrom { std::numeric_limits<std::size_t>::max() };
std::atomic<std::size_t> refused { 0 };

} // namespace

ShortMemory::ShortMemory(std::size_t from)
{
    refused = 0;
    refusedFrom = from;
}

ShortMemory::~ShortMemory()
{
    refusedFrom = std::numeric_limits<std::size_t>::max();
}

std::size_t ShortMemory::Refused()
{
    return refused;
}

extern "C" void* fftwf_malloc(std::size_t size)
{
    using Allocator = void* (*)(std::size_t);
    // RTLD_NEXT looks past this definition, so the call does not come back here.
    static const auto library = reinterpret_cast<Allocator>(dlsym(RTLD_NEXT, "fftwf_malloc"));
    if (size >= refusedFrom) {
        ++refused;
        return nullptr;
    }
    return library(size);
}
