#pragma once

// Times an operation of ours and its outside reference alternately in one benchmark loop, so that load
// on the machine weighs on both alike, and sets the counter "ratio" to our time over the reference's.

#include <benchmark/benchmark.h>

#include <chrono>

template <typename Ours, typename Reference> void TimeAgainst(benchmark::State& state, Ours ours, Reference reference)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime {};
    Clock::duration referenceTime {};
    for (auto _ : state) {
        auto start = Clock::now();
        ours();
        benchmark::ClobberMemory();
        auto middle = Clock::now();
        reference();
        benchmark::ClobberMemory();
        auto end = Clock::now();
        oursTime += middle - start;
        referenceTime += end - middle;
    }
    state.counters["ratio"] = referenceTime.count() > 0 ? double(oursTime.count()) / double(referenceTime.count()) : 0;
}

// TimeAgainst after two untimed rounds of both. The first touch of memory the process has never had can cost many
// times its later touches (on a virtual machine the host backs a page only then): the first round has each side
// touch its memory, and the second gives the side whose memory the other kept since pages it has touched before.
template <typename Ours, typename Reference>
void TimeAgainstWarm(benchmark::State& state, Ours ours, Reference reference)
{
    for (int round = 0; round < 2; ++round) {
        ours();
        reference();
    }
    TimeAgainst(state, ours, reference);
}
