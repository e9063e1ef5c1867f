// How the per-layer operations of a document grow with its layer count: each benchmark times one operation
// over every layer of documents of 1,000, 10,000 and 30,000 small (64 by 64) layers, the best of three runs at
// each size, and reports the seconds at each size and the growth from 1,000 to 10,000 and from 10,000 to 30,000
// layers. A linear operation grows by 10 and 3 (more where the larger documents no longer fit the caches); the
// growth from 1,000 to 10,000 should stay under 13 (under 12 for deleting layers out of the stack and finding
// layers by name), and each operation on 30,000 layers under a second. Every
// timed run starts with the processor caches emptied: a small document just made would otherwise be timed from
// the caches and a large one from memory, a difference of the setup and not of the operation.
// The memory benchmark reports the resident bytes that each small deep-grey layer adds, against the goal of
// twice its pixel bytes plus 2 KB.
// The task benchmarks run Select All Layers and Delete Selected Layers (tasks 52 and 50 of the layer-selection
// plug-in) and 10,000 New Layer tasks (task 2 of the general tasks' plug-in), loaded from their built bundles, on a
// document of 1,000, 10,000 and 100,000 small layers shown in the open layer palette, the palette's pending updates
// drawn; against the bare layer manager doing the same on a document of its own with no palette: selecting every
// layer, removing and deleting every selected layer, and adding 10,000 layers, each made current. Goal: every task
// within 10 times the bare manager ("ratio_*"), on one thread both.

#include "ResourceFiles.h"

#include "app/CDoranthApp.h"
#include "automation/AutomationRunner.h"
#include "automation/CAutoModule.h"
#include "automation/CParamList.h"
#include "controls/CDocker.h"
#include "controls/CPaletteDock.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerManagerDirector.h"
#include "documents/CLayerManagerPalette.h"
#include "documents/CLayerManagerPane.h"
#include "foundation/CThread.h"
#include "foundation/MFileSpec.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CHandleStream.h"
#include "foundation/CStream.h"
#include "foundation/CStringVariable.h"
#include "foundation/CTimeStamp.h"
#include "foundation/CVariableList.h"
#include "foundation/StreamMakers.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/ModuleDescriptor.h"
#include "plugin-host/PlugInInterface.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CApplication.h"
#include "views/CBartender.h"
#include "views/CDesktop.h"
#include "views/CSwitchboard.h"
#include "views/CWindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

namespace {

constexpr short kSide = 64;
constexpr long kSizes[] = { 1000, 10000, 30000 };
constexpr int kRuns = 3;
constexpr short kDeepGrey16 = 16 | kGreyDepthFlag;

using Clock = std::chrono::steady_clock;

// Overwrites a buffer larger than the processor caches and starts the clock.
Clock::time_point StartCold()
{
    static std::vector<char> sweep(size_t(64) << 20);
    static char pass = 0;
    std::fill(sweep.begin(), sweep.end(), ++pass);
    benchmark::DoNotOptimize(sweep.data());
    benchmark::ClobberMemory();
    return Clock::now();
}

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct LayeredDocument {
    std::unique_ptr<CBenchMainDocument> document;

    LayeredDocument(long count, short depth)
    {
        CTimeStamp::InitTimeStamps();
        document = std::make_unique<CBenchMainDocument>(nullptr, kSide, kSide, nullptr);
        AddLayers(count, depth);
    }
    void AddLayers(long count, short depth)
    {
        CLayerManager* manager = Manager();
        for (long n = 0; n < count; ++n)
            manager->AddLayer(new CLayer(manager, kImageLayer, depth));
    }
    CLayerManager* Manager() const { return document->GetLayerManager(); }
};

// Times the operation at each size (setup untimed), the best of kRuns, and reports the seconds and the growths.
void Measure(benchmark::State& state, const std::function<double(long count)>& secondsAt)
{
    double seconds[3] = {};
    for (auto _ : state) {
        for (size_t i = 0; i < 3; ++i) {
            seconds[i] = std::numeric_limits<double>::max();
            for (int run = 0; run < kRuns; ++run)
                seconds[i] = std::min(seconds[i], secondsAt(kSizes[i]));
        }
    }
    state.counters["s_1k"] = seconds[0];
    state.counters["s_10k"] = seconds[1];
    state.counters["s_30k"] = seconds[2];
    state.counters["growth_1k_10k"] = seconds[1] / seconds[0];
    state.counters["growth_10k_30k"] = seconds[2] / seconds[1];
}

long ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

void BM_DeepGreyLayerMemory(benchmark::State& state)
{
    constexpr long kLayers = 10000;
    double perLayer = 0;
    for (auto _ : state) {
        LayeredDocument document(0, kDeepGrey16);
        long before = ResidentBytes();
        document.AddLayers(kLayers, kDeepGrey16);
        perLayer = double(ResidentBytes() - before) / kLayers;
    }
    const double goal = 2.0 * (2 * kSide * kSide) + 2048;
    state.counters["rss_bytes_per_layer"] = perLayer;
    state.counters["goal_bytes"] = goal;
    state.counters["ratio_to_goal"] = perLayer / goal;
}

void BM_AddLayers(benchmark::State& state, short depth)
{
    Measure(state, [depth](long count) {
        CTimeStamp::InitTimeStamps();
        LayeredDocument document(0, depth);
        auto start = StartCold();
        document.AddLayers(count, depth);
        return Seconds(start);
    });
}

// The seconds the operation takes on a document of count 8-bit layers, made beforehand.
double TimedOnDocument(long count, const std::function<void(LayeredDocument&)>& operation)
{
    LayeredDocument document(count, 8);
    auto start = StartCold();
    operation(document);
    return Seconds(start);
}

void BM_WalkWithGetNextLayer(benchmark::State& state)
{
    Measure(state, [](long count) {
        return TimedOnDocument(count, [](LayeredDocument& document) {
            CLayerManager* manager = document.Manager();
            long walked = 0;
            for (CLayer* layer = manager->GetFirstLayer(); layer; layer = manager->GetNextLayer(layer))
                ++walked;
            benchmark::DoNotOptimize(walked);
        });
    });
}

void BM_LayerVisible(benchmark::State& state)
{
    Measure(state, [](long count) {
        return TimedOnDocument(count, [count](LayeredDocument& document) {
            long visible = 0;
            for (long n = 1; n <= count; ++n)
                visible += document.Manager()->GetNthLayer(n)->LayerVisible();
            benchmark::DoNotOptimize(visible);
        });
    });
}

// Every layer takes a user-data block of two variables, as a document being read gives them.
void BM_ReadUserDataBlocks(benchmark::State& state)
{
    LayeredDocument source(1, 8);
    CLayer* first = source.Manager()->GetNthLayer(1);
    first->AttachUserData(new CFloatVariable(CBetterString("exposure"), 0, 0.25));
    first->AttachUserData(new CFloatVariable(CBetterString("gain"), 0, 2));
    Handle block = first->GetUserDataTagBlockHandle();
    Measure(state, [block](long count) {
        return TimedOnDocument(count, [block, count](LayeredDocument& document) {
            for (long n = 1; n <= count; ++n)
                document.Manager()->GetNthLayer(n)->SetUserDataTagBlockHandle(block);
        });
    });
    DisposeHandle(block);
}

// Layers whose user data came from a file are taken out of the stack, as a deletion that can be undone keeps
// them, and then deleted.
void BM_DeleteLayersOutOfTheStack(benchmark::State& state)
{
    LayeredDocument source(1, 8);
    CLayer* first = source.Manager()->GetNthLayer(1);
    first->AttachUserData(new CFloatVariable(CBetterString("exposure"), 0, 0.25));
    Handle block = first->GetUserDataTagBlockHandle();
    Measure(state, [block](long count) {
        LayeredDocument document(count, 8);
        CLayerManager* manager = document.Manager();
        std::vector<CLayer*> removed;
        for (long n = 1; n <= count; ++n)
            manager->GetNthLayer(n)->SetUserDataTagBlockHandle(block);
        while (CLayer* layer = manager->GetNthLayer(1)) {
            manager->RemoveLayer(layer, false);
            removed.push_back(layer);
        }
        auto start = StartCold();
        for (CLayer* layer : removed)
            delete layer;
        return Seconds(start);
    });
    DisposeHandle(block);
}

// Every layer looked for by its name.
void BM_FindLayerByName(benchmark::State& state)
{
    Measure(state, [](long count) {
        LayeredDocument document(count, 8);
        CLayerManager* manager = document.Manager();
        std::vector<CBetterString> names;
        for (long n = 1; n <= count; ++n) {
            CBetterString name(("layer " + std::to_string(n)).c_str());
            manager->GetNthLayer(n)->SetLayerName(name);
            names.push_back(name);
        }
        auto start = StartCold();
        long found = 0;
        for (const CBetterString& name : names) {
            Str255 text;
            name.GetPStr(text);
            found += manager->FindLayerByName(text) != nullptr;
        }
        benchmark::DoNotOptimize(found);
        return Seconds(start);
    });
}

void BM_DisposeDocument(benchmark::State& state)
{
    Measure(state, [](long count) {
        return TimedOnDocument(count, [](LayeredDocument& document) { document.document.reset(); });
    });
}

struct VariableListTimes {
    double write = 0;
    double read = 0;
};

VariableListTimes WriteAndReadVariables(long count)
{
    // Reading creates the variables by class name, as the application registers them at start.
    _TCLForceReferenceCFloatVariable();
    _TCLForceReferenceCStringVariable();
    _TCLForceReferenceCVariableList();
    auto list = std::make_unique<CVariableList>();
    for (long n = 0; n < count; ++n)
        list->Add(new CFloatVariable(CBetterString(("v" + std::to_string(n)).c_str()), 0, double(n)));
    VariableListTimes times;
    std::unique_ptr<CHandleStream> output(NewBetterOutputHandleStream(nullptr));
    auto start = StartCold();
    PutObject(*output, list.get());
    times.write = Seconds(start);
    long written = output->Position();
    Handle bytes = output->GetStreamHandle();
    output.reset();
    SetHandleSize(bytes, written);
    std::unique_ptr<CHandleStream> input(NewBetterInputHandleStream(bytes));
    input->SetAllowedClasses(CVariableList::StreamedClasses());
    CVariableList* read = nullptr;
    start = StartCold();
    GetObject(*input, read);
    times.read = Seconds(start);
    input->Close();
    input.reset();
    DisposeHandle(bytes);
    if (!read || read->GetNumItems() != count)
        throw std::runtime_error("the list read back differs");
    read->DisposeItemsSafely();
    delete read;
    list->DisposeItemsSafely();
    return times;
}

void BM_WriteVariableList(benchmark::State& state)
{
    Measure(state, [](long count) { return WriteAndReadVariables(count).write; });
}

void BM_ReadVariableList(benchmark::State& state)
{
    Measure(state, [](long count) { return WriteAndReadVariables(count).read; });
}


// ---- The layer tasks with the layer palette open ----------------------------------------------------------------

constexpr long kTaskSizes[] = { 1000, 10000, 100000 };
constexpr long kNewLayers = 10000;
constexpr short kTaskSide = 16;
constexpr short kDockWindow = 130;
constexpr long kSelectAllTask = 52, kDeleteSelectedTask = 50, kNewLayerTask = 2;

// A task plug-in loaded from its built bundle as the host loads it, its module made by its entry point.
class TaskPlugIn {
public:
    TaskPlugIn(const std::string& bundle, const char* name, OSType signature, short base)
        : resources(OpenResources((bundle + "/Contents/Resources/" + name + ".rsrc").c_str()))
        , record(signature, resources)
    {
        code = dlopen((bundle + "/Contents/MacOS/" + name).c_str(), RTLD_NOW | RTLD_LOCAL);
        entry = code ? reinterpret_cast<PlugInEntryProc>(dlsym(code, kPlugInEntryPointName)) : nullptr;
        ModuleDescriptor descriptor;
        if (!entry || resources == kResFileNotOpened
            || !ModuleDescriptor::Read(Get1Resource('MDIR', base), &descriptor))
            return;
        record.Describe(descriptor, MFileSpec(), base, 0);
        record.MarkQuitSent();
        if (entry(kPlugMsgStartUp, &record, nullptr, nullptr, &module) != noErr)
            module = nullptr;
    }
    ~TaskPlugIn()
    {
        if (module)
            entry(kPlugMsgQuit, &record, module, nullptr, nullptr);
        CloseResources({ resources });
    }
    bool Ready() const { return module != nullptr; }
    void Run(long taskNumber, TaskDataCallback callback)
    {
        CParamList params;
        taskExecuteRec task { callback, 0, taskNumber, nullptr, &params, 0 };
        entry(short(kAutoMsgDoFunction), &record, module, nullptr, &task);
    }

private:
    ResFileRefNum resources;
    CPlugIn record;
    void* code = nullptr;
    PlugInEntryProc entry = nullptr;
    CModule* module = nullptr;
};

AutoTargetRecord gTaskTarget {};

short TaskTargetCallback(long, short selector, void* data)
{
    if (selector == kTaskCallbackTarget)
        *static_cast<AutoTargetRecord**>(data) = &gTaskTarget;
    return noErr;
}

// The application's desktop with the layer palette shown in its dock, and the two task plug-ins.
class PaletteSession {
public:
    PaletteSession()
        : framework(OpenResources(QUORVEX_CORE_RESOURCES))
        , extraTasks(QUORVEX_MACRO_TASKS_EXTRA_BUNDLE, "macro-tasks-extra", 'MTSX', 21700)
        , tasks(QUORVEX_MACRO_TASKS_BUNDLE, "macro-tasks", 'MTSK', 21500)
    {
        UseResFile(framework);
        CThread::Initialise();
        CTimeStamp::InitTimeStamps();
        application = std::make_unique<CApplication>(0, 1000, 500, 200);
        application->MakeSwitchboard();
        gDesktop = new CDesktop(application.get());
        gBartender = new CBartender(0);
        docker = new CDocker(application.get(), 2, kDockWindow);
        director = new CLayerManagerDirector(application.get(), docker);
        CPaletteDock* dock = director->GetPalette()->GetDock();
        dock->normalLocation = Point { 40, 20 };
        docker->MakeDockVisible(dock);
        Pump();
    }
    ~PaletteSession()
    {
        delete director;
        application.reset();
        delete docker;
        delete gBartender;
        gBartender = nullptr;
        delete gDesktop;
        gDesktop = nullptr;
        CloseResources({ framework });
    }
    bool Ready() const { return framework != kResFileNotOpened && extraTasks.Ready() && tasks.Ready(); }

    // A document of count selected layers in a window of its own, shown in the palette.
    std::unique_ptr<CBenchMainDocument> ShownDocument(long count)
    {
        auto document = std::make_unique<CBenchMainDocument>(nullptr, kTaskSide, kTaskSide, nullptr);
        Rect bounds { 80, 300, 280, 500 };
        document->SetWindow(new CWindow(kDocumentWindowClass, bounds, nullptr, document.get()));
        CDoranthApp::DocumentChange change { document.get(), nullptr };
        application->BroadcastChange(CLayerManagerDirector::kDocumentActivated, &change);
        AddSelectedLayers(document->GetLayerManager(), count);
        Pump();
        return document;
    }
    void Forget(std::unique_ptr<CBenchMainDocument> document)
    {
        document.reset();
        Pump();
    }
    // The events waiting, the palette's updates among them.
    void Pump()
    {
        EventRecord event;
        while (GetNextEvent(everyEvent, &event))
            switchboard.DispatchEvent(&event);
    }
    void RunTask(TaskPlugIn& plugIn, long taskNumber, CBenchMainDocument* document)
    {
        gTaskTarget.target = document;
        plugIn.Run(taskNumber, TaskTargetCallback);
    }
    static void AddSelectedLayers(CLayerManager* manager, long count)
    {
        for (long n = 0; n < count; ++n) {
            auto* layer = new CLayer(manager, kImageLayer, 8);
            manager->AddLayer(layer);
            layer->Select();
        }
    }
    CLayerManagerPane* Pane() const { return director->GetPane(); }

    ResFileRefNum framework;
    TaskPlugIn extraTasks;
    TaskPlugIn tasks;
    std::unique_ptr<CApplication> application;
    CDocker* docker = nullptr;
    CLayerManagerDirector* director = nullptr;
    CSwitchboard switchboard;
};

struct TaskCase {
    const char* label;
    // The bare manager's operation on a document of its own.
    std::function<void(CLayerManager*)> bare;
    // The task (or tasks) on the shown document.
    std::function<void(PaletteSession&, CBenchMainDocument*)> task;
    // Whether the document's layers start selected.
    bool selected;
};

void MeasureTasks(benchmark::State& state, const TaskCase& which)
{
    PaletteSession session;
    if (!session.Ready()) {
        state.SkipWithError("the palette's resources or the task plug-ins are missing");
        return;
    }
    double bare[3] = {}, task[3] = {};
    for (auto _ : state) {
        for (size_t i = 0; i < 3; ++i) {
            const long count = kTaskSizes[i];
            {
                CBenchMainDocument document(nullptr, kTaskSide, kTaskSide, nullptr);
                CLayerManager* manager = document.GetLayerManager();
                PaletteSession::AddSelectedLayers(manager, count);
                if (!which.selected)
                    manager->UnhiliteAllLayers();
                auto start = StartCold();
                which.bare(manager);
                bare[i] = Seconds(start);
            }
            auto document = session.ShownDocument(count);
            if (!which.selected) {
                document->GetLayerManager()->UnhiliteAllLayers();
                document->GetLayerManager()->BroadcastHiliteChange();
                session.Pump();
            }
            auto start = StartCold();
            which.task(session, document.get());
            session.Pump();
            task[i] = Seconds(start);
            session.Forget(std::move(document));
        }
    }
    const char* sizes[] = { "1k", "10k", "100k" };
    for (size_t i = 0; i < 3; ++i) {
        state.counters[std::string("bare_s_") + sizes[i]] = bare[i];
        state.counters[std::string("task_s_") + sizes[i]] = task[i];
        state.counters[std::string("ratio_") + sizes[i]] = task[i] / bare[i];
    }
}

void BM_SelectAllLayersTask(benchmark::State& state)
{
    MeasureTasks(state,
        { "select all", [](CLayerManager* manager) { manager->HiliteAllLayers(); },
            [](PaletteSession& session, CBenchMainDocument* document) {
                session.RunTask(session.extraTasks, kSelectAllTask, document);
            },
            false });
}

void BM_DeleteSelectedLayersTask(benchmark::State& state)
{
    MeasureTasks(state,
        { "delete selected",
            [](CLayerManager* manager) {
                while (CLayer* layer = manager->GetLayerBelow(nullptr, 0x80003FFFUL)) {
                    manager->RemoveLayer(layer, true);
                    delete layer;
                }
            },
            [](PaletteSession& session, CBenchMainDocument* document) {
                session.RunTask(session.extraTasks, kDeleteSelectedTask, document);
            },
            true });
}

void BM_TenThousandNewLayerTasks(benchmark::State& state)
{
    MeasureTasks(state,
        { "new layers",
            [](CLayerManager* manager) {
                for (long n = 0; n < kNewLayers; ++n) {
                    Str255 name;
                    CBetterString(("Layer " + std::to_string(manager->GetNextLayerID())).c_str()).GetPStr(name);
                    manager->SelectLayer(manager->AddNewLayer(kImageLayer, 0, name, true));
                }
            },
            [](PaletteSession& session, CBenchMainDocument* document) {
                for (long n = 0; n < kNewLayers; ++n)
                    session.RunTask(session.tasks, kNewLayerTask, document);
            },
            false });
}

} // namespace

// Runs first, before other benchmarks leave freed memory that new layers would reuse unseen.
BENCHMARK(BM_DeepGreyLayerMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AddLayers, grey8, short(8))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AddLayers, deepGrey16, kDeepGrey16)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkWithGetNextLayer)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerVisible)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadUserDataBlocks)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteLayersOutOfTheStack)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindLayerByName)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisposeDocument)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteVariableList)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadVariableList)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAllLayersTask)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteSelectedLayersTask)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenThousandNewLayerTasks)->Iterations(1)->Unit(benchmark::kMillisecond);
