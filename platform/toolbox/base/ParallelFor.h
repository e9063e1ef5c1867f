#pragma once

// Data-parallel loops for pixel and layer work that a single call finishes before it returns: the caller's
// thread takes part, a few resident worker threads take the rest, and nothing else of the program sees them.
// The work given must touch only what its own piece of the range owns (no toolbox globals, no handles that move).

#include <functional>

namespace toolbox {

// Calls work(begin, end) on pieces of [0, count) of at least grain items (the last may be shorter), some on
// worker threads, and returns when every piece is done. The first exception a piece throws is thrown again
// here once all pieces have ended; the pieces not yet begun are then skipped. Called from inside a piece, or
// while another thread's loop runs, it runs the whole range on the calling thread.
void ParallelFor(long count, long grain, const std::function<void(long begin, long end)>& work);

// How many threads a loop may use, the caller's included: one per processor unless set. SetParallelWorkers(1)
// runs every loop on its caller; 0 goes back to one per processor.
int ParallelWorkers();
void SetParallelWorkers(int count);

} // namespace toolbox
