#pragma once

// Data-parallel loops for pixel and layer work that a single call finishes before it returns: the caller's
// thread takes part, a few resident worker threads take the rest, and nothing else of the program sees them.
// The work given must touch only what its own piece of the range owns (no toolbox globals, no handles that move).

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace toolbox {

// Calls work(begin, end) on pieces of [0, count) of at least grain items (the last may be shorter), some on
// worker threads, and returns when every piece is done. The first exception a piece throws is thrown again
// here once all pieces have ended; the pieces not yet begun are then skipped. Called from inside a piece, or
// while another thread's loop runs, it runs the whole range on the calling thread.
void ParallelFor(long count, long grain, const std::function<void(long begin, long end)>& work);

// ParallelFor's pieces of [0, count), each answering piece(begin, end), and their answers combined in the order of
// the pieces: combine(combine(first, answer of the first piece), answer of the next), and so on.
template <class Value, class Piece, class Combine>
Value ParallelReduce(long count, long grain, Value first, const Piece& piece, const Combine& combine)
{
    if (count <= 0)
        return first;
    grain = std::max(1L, grain);
    // Pieces are at least grain long, so that no two begin in the same slot.
    using Answer = decltype(piece(0L, 0L));
    std::vector<std::optional<Answer>> answers(size_t((count + grain - 1) / grain));
    ParallelFor(count, grain, [&](long begin, long end) { answers[size_t(begin / grain)] = piece(begin, end); });
    for (const std::optional<Answer>& answer : answers)
        if (answer)
            first = combine(first, *answer);
    return first;
}

// How many threads a loop may use, the caller's included: one per processor the process may keep busy (those of its
// affinity mask, fewer where its control group's CPU quota is less) unless set. SetParallelWorkers(1) runs every
// loop on its caller; 0 goes back to one per processor.
int ParallelWorkers();
void SetParallelWorkers(int count);

} // namespace toolbox
