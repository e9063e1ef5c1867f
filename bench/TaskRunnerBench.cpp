// The task runner's own cost. BM_ThousandNoOpTasks: a list of 1,000 tasks that do nothing played by the runner
// (each task's parameters made and released around its prepare, do and clean-up) against calling the same tasks'
// do-function directly, alternately in one run; the goal is a ratio within 1.1. BM_ThousandNoOpModuleTasks: the same
// with numbered tasks of a module, reached by its messages. BM_HundredMedianTasks: 100 tasks that each filter a
// 64 x 64 8-bit image with a 3 x 3 median, played by the runner against calling their do-function directly: the
// runner's cost against a small real task. BM_HundredMedianTasksHeadless: the same 100 medians as a list read and
// played by the headless run's own loop from the event loop, its waits included, against the medians called in a
// loop; the goal is a ratio within 1.1. BM_HeadlessRunOnOneDocument: the built program run as
// "Quorvex --run-tasks LIST FILE" on one small document with a two-task list, from start to exit; the goal is
// within 1 s.

#include "Alternating.h"
#include "CMedianFilter.h"

#include "automation/AutomationRunner.h"
#include "automation/MAutomatorTask.h"
#include "files/tests/FilesTestSupport.h"
#include "files/tests/LiffDocumentTestSupport.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "support/ProgramStarter.h"
#include "task-runner/CHeadlessTaskRun.h"
#include "task-runner/CSessionTaskRunner.h"
#include "task-runner/CTaskList.h"
#include "task-runner/CTaskRunner.h"
#include "toolbox/events/Events.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum { kTasks = 1000 };

class NoOpTask : public MAutomatorTask {
public:
    NoOpTask()
        : MAutomatorTask(CBetterString("No-op"), 1, 0, 0, 0, CBetterString("bench"), 'BnCh', 'LAYR', CBetterString())
    {
    }
    void DoTask(MAutomatorTaskData*) override { benchmark::ClobberMemory(); }
};

class QuietRunner : public CTaskRunner {
protected:
    void TraceLine(const std::string&) override { }
};

short NoOpModule(short, void*)
{
    benchmark::ClobberMemory();
    return 0;
}

// count uses of the task played by the runner against calling the task's do-function for each directly.
void PlayAgainstDirectCalls(benchmark::State& state, MAutomatorTask* task, int count)
{
    QuietRunner runner;
    runner.RegisterTask(task);
    for (int n = 0; n < count; ++n)
        runner.AddStep(task);
    TimeAgainst(
        state, [&] { benchmark::DoNotOptimize(runner.Run()); },
        [&] {
            for (size_t n = 0; n < runner.StepCount(); ++n)
                runner.StepTask(n)->DoTask(&runner.StepData(n));
        });
}

void BM_ThousandNoOpTasks(benchmark::State& state)
{
    PlayAgainstDirectCalls(state, new NoOpTask, kTasks);
}
BENCHMARK(BM_ThousandNoOpTasks)->Unit(benchmark::kMicrosecond);

void BM_ThousandNoOpModuleTasks(benchmark::State& state)
{
    QuietRunner runner;
    for (int n = 0; n < kTasks; ++n)
        runner.AddModuleStep(NoOpModule, 1, 'BnCh');
    CTaskRunner::ModuleMessage module = NoOpModule;
    TimeAgainst(
        state, [&] { benchmark::DoNotOptimize(runner.Run()); },
        [&] {
            for (size_t n = 0; n < runner.StepCount(); ++n) {
                taskExecuteRec record { nullptr, 0, 1, runner.StepSettings(n), &runner.StepData(n).params, 0 };
                module(kAutoMsgDoFunction, &record);
            }
        });
}
BENCHMARK(BM_ThousandNoOpModuleTasks)->Unit(benchmark::kMicrosecond);

class MedianTask : public MAutomatorTask {
public:
    MedianTask()
        : MAutomatorTask(CBetterString("Median"), 2, 0, 0, 0, CBetterString("bench"), 'BnCh', 'LAYR', CBetterString())
    {
        Rect bounds = { 0, 0, 64, 64 };
        image = std::make_unique<CGWorld>(&bounds, short(8 | 0x80), nullptr, 0);
        CGWLocker locker(*image, false);
        auto* base = reinterpret_cast<UInt8*>(image->GetBaseAddress());
        for (long row = 0; row < 64; ++row)
            for (long x = 0; x < 64; ++x)
                base[row * image->GetRowBytes() + x] = UInt8((x * 37 + row * 101) ^ (x * row));
    }
    void DoTask(MAutomatorTaskData*) override { filter.ApplyFilter(image.get(), nullptr, nullptr); }

private:
    std::unique_ptr<CGWorld> image;
    CMedianFilter filter { 3, 3 };
};

void BM_HundredMedianTasks(benchmark::State& state)
{
    PlayAgainstDirectCalls(state, new MedianTask, 100);
}
BENCHMARK(BM_HundredMedianTasks)->Unit(benchmark::kMicrosecond);

// The standard error goes nowhere while it lives (the headless run writes its trace there).
class QuietErrors {
public:
    QuietErrors()
        : saved(dup(STDERR_FILENO))
    {
        const int nowhere = open("/dev/null", O_WRONLY);
        dup2(nowhere, STDERR_FILENO);
        close(nowhere);
    }
    ~QuietErrors()
    {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    int saved;
};

void BM_HundredMedianTasksHeadless(benchmark::State& state)
{
    namespace fs = std::filesystem;
    const fs::path list = fs::temp_directory_path() / ("task-runner-bench-list-" + std::to_string(getpid()));
    CTaskList medians;
    CTaskList::Entry median;
    median.module = false;
    median.signature = 'BnCh';
    median.number = 2;
    medians.entries.assign(100, median);
    std::ofstream(list.string(), std::ios::binary) << medians.Format();
    auto* task = new MedianTask;
    CSessionTaskRunner runner;
    runner.logTrace = false;
    runner.RegisterTask(task);
    QuietErrors quiet;
    TimeAgainstWarm(
        state,
        [&] {
            // Read, checked and played by the headless run's own loop, the event waits between its passes included.
            std::unique_ptr<CHeadlessTaskRun> run = CHeadlessTaskRun::Start(runner, list.string(), {});
            EventRecord event;
            while (!run->Done())
                WaitNextEvent(everyEvent, &event, 0, nullptr);
        },
        [&] {
            for (int n = 0; n < 100; ++n)
                task->DoTask(nullptr);
        });
    FlushEvents(everyEvent, 0);
    fs::remove(list);
}
BENCHMARK(BM_HundredMedianTasksHeadless)->Unit(benchmark::kMicrosecond);

void BM_HeadlessRunOnOneDocument(benchmark::State& state)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("task-runner-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    setenv("HOME", folder.c_str(), 1);
    {
        liff_test::Document document(nullptr, liff_test::kWidth, liff_test::kHeight);
        for (int seed = 1; seed <= 2; ++seed) {
            auto* layer = new CLayer(document.Manager(), kImageLayer, 8);
            document.Manager()->AddLayer(layer);
            liff_test::FillLayer(layer, seed);
        }
        liff_test::Save(document, files_test::SpecOf(folder.string(), "stack.liff"));
    }
    CTaskList list;
    CTaskList::Entry remove;
    remove.signature = 'MTSK';
    remove.number = 6;
    CTaskList::Entry invert;
    invert.module = false;
    invert.signature = 'QX30';
    invert.number = 1;
    list.entries = { remove, invert };
    std::ofstream((folder / "list.txt").string(), std::ios::binary) << list.Format();
    const std::string program = std::string(QUORVEX_APP_CONTENTS_DIR) + "/MacOS/Quorvex";
    const std::vector<std::string> words
        = { "--run-tasks", (folder / "list.txt").string(), (folder / "stack.liff").string() };
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = quorvex_test::StartProgramQuitBlocked(program, words, (folder / "stderr.txt").string());
        int status = -1;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the headless run failed");
            break;
        }
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        seconds += took;
        state.SetIterationTime(took);
    }
    state.counters["seconds"] = benchmark::Counter(seconds, benchmark::Counter::kAvgIterations);
    fs::remove_all(folder);
}
BENCHMARK(BM_HeadlessRunOnOneDocument)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
