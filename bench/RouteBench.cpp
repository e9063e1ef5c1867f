// Speed and quality of the route through stored stage points against a numpy 2-opt on the same points
// (route_reference.py beside this file): 200 and 1,000 points spread at random over a 50 mm square. Goals: a
// closed tour no longer than 1.1 times the 2-opt tour (the counter "length_ratio") and 1,000 points ordered in
// under 1 s ("tour_ms"); "ratio" is our time over numpy's.

#include "NumpyReference.h"
#include "RouteAnnealing.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr float kSide = 50000; // micrometres

struct Places {
    std::vector<float> x; // from 1
    std::vector<float> y;
};

Places RandomPlaces(int n)
{
    std::mt19937 random { unsigned(n) };
    std::uniform_real_distribution<float> place(0, kSide);
    Places places { std::vector<float>(size_t(n) + 1), std::vector<float>(size_t(n) + 1) };
    for (int i = 1; i <= n; ++i) {
        places.x[size_t(i)] = place(random);
        places.y[size_t(i)] = place(random);
    }
    return places;
}

double TourLength(const Places& places, const std::vector<int>& order)
{
    const size_t n = order.size() - 1;
    double length = 0;
    for (size_t i = 1; i <= n; ++i) {
        const size_t a = size_t(order[i]);
        const size_t b = size_t(order[i == n ? 1 : i + 1]);
        length += std::hypot(double(places.x[a]) - places.x[b], double(places.y[a]) - places.y[b]);
    }
    return length;
}

struct Reference {
    double seconds = 0;
    double length = 0;
};

// The 2-opt tour of the same points, from the same starting order.
Reference TwoOpt(const Places& places, int n)
{
    const std::string path
        = (std::filesystem::temp_directory_path() / ("quorvex-route-" + std::to_string(getpid()))).string();
    {
        std::ofstream file(path, std::ios::binary);
        for (int i = 1; i <= n; ++i) {
            file.write(reinterpret_cast<const char*>(&places.x[size_t(i)]), sizeof(float));
            file.write(reinterpret_cast<const char*>(&places.y[size_t(i)]), sizeof(float));
        }
    }
    Reference reference;
    const std::string command
        = "/usr/bin/python3 '" QUORVEX_BENCH_DIR "/route_reference.py' '" + path + "' " + std::to_string(n);
    if (FILE* pipe = popen(command.c_str(), "r")) {
        if (std::fscanf(pipe, "%lf %lf", &reference.seconds, &reference.length) != 2)
            reference = {};
        pclose(pipe);
    }
    std::filesystem::remove(path);
    return reference;
}

void BM_RouteOrdering(benchmark::State& state)
{
    const int n = int(state.range(0));
    Places places = RandomPlaces(n);
    const Reference reference = TwoOpt(places, n);
    double ours = 0;
    std::vector<int> order;
    for (auto _ : state) {
        order.assign(size_t(n) + 1, 0);
        for (int i = 1; i <= n; ++i)
            order[size_t(i)] = i;
        const auto start = std::chrono::steady_clock::now();
        route::AnnealTour(places.x.data(), places.y.data(), order.data(), n, [](long) { return true; });
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ReportRatio(state, ours, reference.seconds);
    state.counters["tour_ms"] = ours / double(state.iterations()) * 1000;
    if (reference.length > 0)
        state.counters["length_ratio"] = TourLength(places, order) / reference.length;
}
BENCHMARK(BM_RouteOrdering)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
