// What the stage points window costs. Drawing the whole visible map of the points window (640 × 480 pixels, the
// grid and the working area on) with 10,000 stored points and their names, against its goal of 50 ms: "map_ms" is
// one drawing's time, "ratio" that time over the 50 ms goal (goal: below 1), "cpu_ms" the processor time it took
// (the figure to read on a busy machine). Row /0 spreads the points over the whole travel, of which the window
// shows a part; row /1 puts every one of them in view.
// Sorting 10,000 stored points with random names and places by name and by x (a distance in micrometres), as the
// points window sorts them, against Python's sorted on the same keys (stage_sort_reference.py beside this file):
// "ratio" is our time over Python's (goal: below 3), "redraws" the changes the list pane hears per sort (goal: 1).

#include "ResourceFiles.h"

#include "CXYMapPane.h"
#include "CXYStageAutoModule.h"
#include "XYPointInfoRec.h"
#include "XYPointSorting.h"
#include "foundation/CArray.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/ModuleDescriptor.h"
#include "views/CWindow.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr short kMapWidth = 640, kMapHeight = 480;
constexpr long kPoints = 10000;
constexpr double kMapGoalMs = 50.0;

// The stage manager without a stage (0.1 µm a unit) holding the stored points itself, as the points window would.
class BenchStageModule : public CXYStageAutoModule {
public:
    explicit BenchStageModule(CPlugIn* plugIn)
        : CXYStageAutoModule(plugIn)
        , points(sizeof(XYPointInfoRec))
    {
    }
    CArray* GetPointsList() override { return &points; }
    CArray points;
};

// Stored points spread at random over width × height µm, each with a name, a style and a colour.
void FillPoints(CArray& points, long count, double width, double height)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> across(0, width), down(0, height);
    for (long n = 1; n <= count; ++n) {
        XYPointInfoRec point;
        point.x = across(random);
        point.y = down(random);
        point.style = UInt8(n % 8);
        point.colour = { UInt16(n * 97), UInt16(n * 31), UInt16(n * 7) };
        point.name[0] = UInt8(std::snprintf(reinterpret_cast<char*>(point.name + 1), 31, "Point %ld", n));
        points.Add(&point);
    }
}

struct StageHost {
    ResFileRefNum framework = OpenResources(QUORVEX_CORE_RESOURCES);
    ResFileRefNum stageResources = OpenResources(QUORVEX_XY_STAGE_RESOURCES);
    CPlugIn record { 'nxys', stageResources };
    std::unique_ptr<BenchStageModule> module;

    StageHost()
    {
        UseResFile(stageResources);
        ModuleDescriptor descriptor;
        if (ModuleDescriptor::Read(Get1Resource('MDIR', 11700), &descriptor))
            record.Describe(descriptor, MFileSpec(), 11700, 0);
        module = std::make_unique<BenchStageModule>(&record);
    }
    ~StageHost()
    {
        module.reset();
        CloseResources({ stageResources, framework });
    }
};

void BM_MapWithTenThousandPoints(benchmark::State& state)
{
    StageHost host;
    // The travel is 10 × 10 mm; the window shows about 6.4 × 4.7 mm of it.
    if (state.range(0) == 0)
        FillPoints(host.module->points, kPoints, 10000, 10000);
    else
        FillPoints(host.module->points, kPoints, 6000, 4400);
    Rect content { 40, 40, short(40 + kMapHeight), short(40 + kMapWidth) };
    auto window = std::make_unique<CWindow>(kPlainWindowClass, content, nullptr, nullptr);
    auto* map = new CXYMapPane(window.get(), window.get(), kMapWidth, kMapHeight, 0, 0, sizFIXEDSTICKY, sizFIXEDSTICKY);
    map->SetMargin(50);
    LongRect range = { 0, 0, 100000, 100000 };
    map->SetMapRectangle(&range);
    map->SetWorkArea(LongRect { 20000, 20000, 80000, 80000 });
    window->Show();
    window->Update();
    const Rect all { 0, 0, kMapHeight, kMapWidth };
    using Clock = std::chrono::steady_clock;
    Clock::duration drawTime {};
    std::clock_t cpuTime = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const std::clock_t cpuStart = std::clock();
        map->Prepare(true);
        map->Draw(&all);
        drawTime += Clock::now() - start;
        cpuTime += std::clock() - cpuStart;
    }
    const double ms = std::chrono::duration<double, std::milli>(drawTime).count() / double(state.iterations());
    state.counters["map_ms"] = ms;
    state.counters["ratio"] = ms / kMapGoalMs;
    state.counters["cpu_ms"] = double(cpuTime) * 1000 / CLOCKS_PER_SEC / double(state.iterations());
    window.reset();
}

constexpr int kSortedPoints = 10000;

std::vector<XYPointInfoRec> RandomStoredPoints(int n)
{
    std::mt19937 random { 1234 };
    std::uniform_real_distribution<double> place(0, 50000);
    std::uniform_int_distribution<int> letter(0, 51), length(4, 14);
    std::vector<XYPointInfoRec> points(static_cast<size_t>(n));
    for (XYPointInfoRec& point : points) {
        point.x = place(random);
        point.y = place(random);
        point.name[0] = UInt8(length(random));
        for (int i = 1; i <= point.name[0]; ++i) {
            const int l = letter(random);
            point.name[i] = UInt8(l < 26 ? 'a' + l : 'A' + l - 26);
        }
    }
    return points;
}

// Python's median seconds for sorted() by name and by x; zeros when it could not run.
std::pair<double, double> PythonSortSeconds(const std::vector<XYPointInfoRec>& points)
{
    const std::string path
        = (std::filesystem::temp_directory_path() / ("quorvex-sort-" + std::to_string(getpid()))).string();
    {
        std::ofstream file(path, std::ios::binary);
        for (const XYPointInfoRec& point : points) {
            file.write(reinterpret_cast<const char*>(&point.x), sizeof point.x);
            file.write(reinterpret_cast<const char*>(point.name), sizeof point.name);
        }
    }
    std::pair<double, double> seconds { 0, 0 };
    const std::string command = "/usr/bin/python3 '" QUORVEX_BENCH_DIR "/stage_sort_reference.py' '" + path + "' "
        + std::to_string(points.size());
    if (FILE* pipe = popen(command.c_str(), "r")) {
        if (std::fscanf(pipe, "%lf %lf", &seconds.first, &seconds.second) != 2)
            seconds = { 0, 0 };
        pclose(pipe);
    }
    std::filesystem::remove(path);
    return seconds;
}

// Counts the changes a list tells, as the list pane hears them.
class ChangeCounter : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, long, void*) override { ++changes; }
    long changes = 0;
};

void SortRow(benchmark::State& state, XYSortOrder order)
{
    const std::vector<XYPointInfoRec> points = RandomStoredPoints(kSortedPoints);
    static const std::pair<double, double> python = PythonSortSeconds(points);
    double ours = 0;
    long changes = 0;
    for (auto _ : state) {
        CArray list(sizeof(XYPointInfoRec));
        for (XYPointInfoRec point : points)
            list.Add(&point);
        ChangeCounter pane;
        pane.DependUpon(&list);
        const auto start = std::chrono::steady_clock::now();
        SortPointList(list, order);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        changes += pane.changes;
    }
    const double reference = order == kSortByName ? python.first : python.second;
    if (reference <= 0) {
        state.SkipWithError("the Python reference did not run");
        return;
    }
    state.counters["ratio"] = ours / double(state.iterations()) / reference;
    state.counters["python_ms"] = reference * 1000;
    state.counters["redraws"] = double(changes) / double(state.iterations());
    state.counters["sort_ms"] = ours / double(state.iterations()) * 1000;
}

void BM_SortPointsByName(benchmark::State& state)
{
    SortRow(state, kSortByName);
}
BENCHMARK(BM_SortPointsByName)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SortPointsByX(benchmark::State& state)
{
    SortRow(state, kSortByX);
}
BENCHMARK(BM_SortPointsByX)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace

BENCHMARK(BM_MapWithTenThousandPoints)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
