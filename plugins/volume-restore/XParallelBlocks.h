#pragma once

// The passes of the engine over the millions of values of a volume run on every processor, in blocks of a fixed
// size: a sum is taken in element order within each block and the blocks' sums are added in block order, so
// that the result does not depend on the number of processors.

#include "foundation/CWorkerJob.h"
#include "toolbox/base/ParallelFor.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

constexpr std::size_t kParallelBlock = std::size_t(1) << 15;

inline std::size_t ParallelBlockCount(std::size_t count)
{
    return (count + kParallelBlock - 1) / kParallelBlock;
}

// Calls work(block, begin, end) for every block of [0, count), several at once. Work that can fail must leave
// what it found for the caller to raise: pieces run on other threads. In a worker job each pass begins with a
// stop point, before it has touched anything.
template <typename Work> void ForEachBlock(std::size_t count, const Work& work)
{
    CWorkerJob::StopPoint();
    toolbox::ParallelFor(long(ParallelBlockCount(count)), 1, [&](long first, long last) {
        for (long block = first; block < last; ++block) {
            const std::size_t begin = std::size_t(block) * kParallelBlock;
            work(std::size_t(block), begin, std::min(count, begin + kParallelBlock));
        }
    });
}

// A pass done group by group as a transform leaves a volume's rows (of rowValues values each) works on them in
// pieces of at most kParallelBlock values: whole rows, or pieces of one row where a row is longer. Every piece has
// a slot of its own among RowPieceSlots of the volume's rows, numbered in element order, so that sums kept by slot
// and added in slot order do not depend on the count of threads.
inline std::size_t PiecesPerRow(std::size_t rowValues)
{
    return std::max<std::size_t>((rowValues + kParallelBlock - 1) / kParallelBlock, 1);
}

inline std::size_t RowPieceSlots(std::size_t rows, std::size_t rowValues)
{
    return rows * PiecesPerRow(rowValues);
}

// Calls work(slot, begin, end) for the pieces of the rows [first, first + count), one after another.
template <typename Work>
void ForEachRowPiece(std::size_t first, std::size_t count, std::size_t rowValues, const Work& work)
{
    const std::size_t perRow = PiecesPerRow(rowValues);
    if (perRow > 1) {
        for (std::size_t row = first; row < first + count; ++row)
            for (std::size_t piece = 0; piece < perRow; ++piece) {
                const std::size_t begin = row * rowValues + piece * kParallelBlock;
                work(row * perRow + piece, begin, std::min(begin + kParallelBlock, (row + 1) * rowValues));
            }
        return;
    }
    const std::size_t rowsPerPiece = kParallelBlock / std::max<std::size_t>(rowValues, 1);
    for (std::size_t row = first; row < first + count; row += rowsPerPiece)
        work(row, row * rowValues, std::min(row + rowsPerPiece, first + count) * rowValues);
}

// How many blocks' worth of values BlockScratch holds.
constexpr std::size_t kScratchBlocks = 2;

// Room for kScratchBlocks blocks' worth of floats for the values a pass forms on its way, one per thread and kept
// for the thread's life, so that no pass allocates. A pass uses it for one block at a time and calls nothing else
// that does.
inline float* BlockScratch()
{
    thread_local std::vector<float> scratch(kScratchBlocks * kParallelBlock);
    return scratch.data();
}

// The addresses of one element of each of several rows, held in place for the few rows of the engine's passes.
template <typename T> class OffsetRows {
public:
    OffsetRows(const T* const* rows, std::size_t count, std::size_t offset)
        : many(count > kFew ? count : 0)
        , pointers(count > kFew ? many.data() : few.data())
    {
        for (std::size_t i = 0; i < count; ++i)
            pointers[i] = rows[i] + offset;
    }
    OffsetRows(const OffsetRows&) = delete;
    OffsetRows& operator=(const OffsetRows&) = delete;

    const T* const* Get() const { return pointers; }

private:
    static constexpr std::size_t kFew = 8;
    std::array<const T*, kFew> few {};
    std::vector<const T*> many;
    const T** pointers;
};

// The sums of every block, each a run of width values, added in block order.
template <typename T> std::vector<T> SumBlocks(const std::vector<T>& blockSums, std::size_t width)
{
    std::vector<T> total(width, T(0));
    for (std::size_t at = 0; at < blockSums.size(); at += width)
        for (std::size_t i = 0; i < width; ++i)
            total[i] += blockSums[at + i];
    return total;
}

// Copies count floats between arrays that do not overlap, block by block.
inline void CopyInBlocks(float* to, const float* from, std::size_t count)
{
    ForEachBlock(count, [&](std::size_t, std::size_t begin, std::size_t end) {
        std::memcpy(to + begin, from + begin, (end - begin) * sizeof(float));
    });
}
