// Reading the map of a resource file that claims 65,535 types (the most the layout holds), against sorting
// the same type codes, the least a check for duplicate types has to do. The "ratio" counter is read time /
// sort time, the two timed alternately; a map check that grows faster than n log n shows as a ratio in the
// hundreds.

#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/ResourceMap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace {

constexpr UInt32 kTypes = 0xFFFF;
constexpr UInt32 kDataStart = 256;
constexpr UInt32 kMapHeaderSize = 28;

void Put16(std::vector<UInt8>& bytes, size_t at, UInt32 value)
{
    bytes[at] = UInt8(value >> 8);
    bytes[at + 1] = UInt8(value);
}

void Put32(std::vector<UInt8>& bytes, size_t at, UInt32 value)
{
    Put16(bytes, at, value >> 16);
    Put16(bytes, at + 2, value);
}

// Every type's one reference lies at the same place, as only 64 KB of the type list can be reached.
std::vector<UInt8> ManyTypesFile(const std::vector<ResType>& types)
{
    const UInt32 dataLength = 4;
    const UInt32 typeListSize = 2 + kTypes * 8;
    const UInt32 mapLength = kMapHeaderSize + typeListSize + 12;
    const UInt32 mapOffset = kDataStart + dataLength;
    std::vector<UInt8> bytes(mapOffset + mapLength, 0);
    for (size_t at : { size_t(0), size_t(mapOffset) }) {
        Put32(bytes, at, kDataStart);
        Put32(bytes, at + 4, mapOffset);
        Put32(bytes, at + 8, dataLength);
        Put32(bytes, at + 12, mapLength);
    }
    const size_t typeList = mapOffset + kMapHeaderSize;
    Put16(bytes, mapOffset + 24, kMapHeaderSize);
    Put16(bytes, mapOffset + 26, mapLength);
    Put16(bytes, typeList, kTypes - 1);
    for (UInt32 i = 0; i < kTypes; ++i) {
        Put32(bytes, typeList + 2 + i * 8, types[i]);
        Put16(bytes, typeList + 2 + i * 8 + 6, 0xFFF0);
    }
    return bytes;
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_ReadMapOf65535Types(benchmark::State& state)
{
    std::vector<ResType> types(kTypes);
    for (UInt32 i = 0; i < kTypes; ++i)
        types[i] = 0x41410000u + i;
    std::shuffle(types.begin(), types.end(), std::mt19937(1));
    const std::vector<UInt8> file = ManyTypesFile(types);
    double readTime = 0;
    double sortTime = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        toolbox::ResourceMap map;
        OSErr err = map.Read(file);
        benchmark::DoNotOptimize(err);
        auto middle = std::chrono::steady_clock::now();
        std::vector<ResType> sorted = types;
        std::sort(sorted.begin(), sorted.end());
        benchmark::DoNotOptimize(sorted.data());
        auto end = std::chrono::steady_clock::now();
        readTime += Seconds(middle - start);
        sortTime += Seconds(end - middle);
        if (err != mapReadErr)
            state.SkipWithError("the map was not refused");
    }
    state.counters["ratio"] = sortTime > 0 ? readTime / sortTime : 0;
}
BENCHMARK(BM_ReadMapOf65535Types)->Unit(benchmark::kMillisecond);

} // namespace
