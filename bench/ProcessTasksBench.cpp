// Speed of the image-processing tasks against the core operations they drive, on 20 layers of 2048 x 2048 16-bit
// deep grey. "BM_SubtractTask": the background subtracted from every selected layer into new
// layers, by task 11806 and by the core's subtractor called directly. "BM_MergeTask": every
// selected layer merged (maximum intensity) into a new layer, by task 11807 and by the core's merger.
// "BM_AverageTask": their average, by task 11807 in average mode and by the core's averager.
// Each row times the task and its core operation in turn. Goal: each task within 1.05 times its core operation
// ("ratio"): the tasks add no copy of the pixels.

#include "CProcessTasksAutoModule.h"

#include "ResourceFiles.h"

#include "automation/AutomationRunner.h"
#include "automation/CParamList.h"
#include "automation/CParameter.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CPtrArray.h"
#include "foundation/CTimeStamp.h"
#include "foundation/MFileSpec.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "imageops/CImageAverager.h"
#include "imageops/CImageMerger.h"
#include "imageops/CImageSubtractor.h"
#include "imageops/ImagePixels.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/ModuleDescriptor.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr short kSide = 2048;
constexpr int kLayers = 20;

// The framework's and the plug-in's resources, open while a case runs.
struct Resources {
    Resources()
        : framework(OpenResources(QUORVEX_CORE_RESOURCES))
        , plugIn(OpenResources(QUORVEX_PROCESS_TASKS_RESOURCES))
    {
    }
    ~Resources() { CloseResources({ plugIn, framework }); }
    ResFileRefNum framework;
    ResFileRefNum plugIn;
};

// A document of 20 selected 16-bit layers of noise and a darkfield background layer named "dark".
struct Document {
    Document()
        : document(nullptr, kSide, kSide, nullptr)
    {
        CTimeStamp::InitTimeStamps();
        std::mt19937 random(3);
        CLayerManager* manager = document.GetLayerManager();
        for (int n = 0; n <= kLayers; ++n) {
            Str255 name;
            const std::string text = n == 0 ? "dark" : "layer " + std::to_string(n);
            name[0] = UInt8(text.size());
            std::memcpy(name + 1, text.data(), text.size());
            CLayer* layer = manager->AddNewLayer(kImageLayer, short(16 | 0x80), name, true);
            auto* image = dynamic_cast<CDeepGrayGWorld*>(layer->GetImage());
            {
                CGWLocker lock(*image, false);
                for (long y = 0; y < kSide; ++y) {
                    UInt16* row = imageops::DeepRowOf(*image, y);
                    for (long x = 0; x < kSide; ++x)
                        row[x] = UInt16(random() % (n == 0 ? 500 : 60000));
                }
            }
            image->DeepBufferToGWorld();
            if (n == 0) {
                layer->Deselect();
                layer->SetLayerType(kSubtractBackgroundLayer);
                background = layer;
            } else {
                layer->Select();
                layers.Add(layer);
            }
        }
    }
    // Removes the layers a case added.
    void DropResults()
    {
        CLayerManager* manager = document.GetLayerManager();
        for (long n = manager->CountLayers(); n >= 1; --n) {
            CLayer* layer = manager->GetNthLayer(n);
            if (layer != background && !layers.Includes(layer))
                manager->DeleteLayer(layer);
        }
    }
    CBenchMainDocument document;
    CLayer* background = nullptr;
    CPtrArray<CLayer> layers;
};

AutoTargetRecord gTarget {};

short TargetCallback(long, short selector, void* data)
{
    if (selector == kTaskCallbackTarget)
        *static_cast<AutoTargetRecord**>(data) = &gTarget;
    return noErr;
}

// Runs task taskNumber of the module with the given record and parameters (values bound to temporary variables).
void RunTask(CProcessTasksAutoModule& module, long taskNumber, Handle record, CParamList& params)
{
    taskExecuteRec task { TargetCallback, 0, taskNumber, record, &params, 0 };
    module.DispatchPlugMessage(kAutoMsgDoFunction, &task);
}

using Operation = std::function<void(CProcessTasksAutoModule&, Document&)>;

// Times the task and its core operation in turn on the same document, each run's results dropped before the next,
// so that the machine's load weighs on both alike; "ratio" is the task's time over the core operation's.
void MeasureAgainstCore(benchmark::State& state, const Operation& core, const Operation& task)
{
    const Resources resources;
    CPlugIn record('ipat', resources.plugIn);
    ModuleDescriptor descriptor;
    if (!ModuleDescriptor::Read(Get1Resource('MDIR', 11800), &descriptor)) {
        state.SkipWithError("the plug-in's resources are missing");
        return;
    }
    record.Describe(descriptor, MFileSpec(), 11800, 0);
    record.MarkQuitSent();
    CProcessTasksAutoModule module(&record);
    Document document;
    gTarget.target = &document.document;
    auto timed = [&](const Operation& operation) {
        const auto start = std::chrono::steady_clock::now();
        operation(module, document);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        document.DropResults();
        return seconds;
    };
    double coreSeconds = 0, taskSeconds = 0;
    bool coreFirst = true;
    for (auto _ : state) {
        // Each goes first in every other run, as the first after a drop meets the memory the drop gave back.
        if (coreFirst)
            coreSeconds += timed(core);
        taskSeconds += timed(task);
        if (!coreFirst)
            coreSeconds += timed(core);
        coreFirst = !coreFirst;
    }
    const double runs = double(state.iterations());
    state.counters["core_ms"] = coreSeconds / runs * 1000;
    state.counters["task_ms"] = taskSeconds / runs * 1000;
    if (coreSeconds > 0)
        state.counters["ratio"] = taskSeconds / coreSeconds;
}

CParameter* Bind(CParamList& params, short id, const char* text)
{
    auto* parameter = new CParameter(id);
    parameter->direction = kParamInput;
    parameter->valueText = text;
    params.Add(parameter);
    return parameter;
}

void SubtractCore(CProcessTasksAutoModule&, Document& document)
{
    CImageSubtractor subtractor(document.document.GetLayerManager());
    subtractor.SetBackgroundLayer(document.background);
    subtractor.SetNameStub(CBetterString(".sub"));
    for (long n = 1; n <= document.layers.GetNumItems(); ++n)
        subtractor.AddDestLayer(document.layers.NthItem(n));
    subtractor.Subtract(false, true);
}

void SubtractTask(CProcessTasksAutoModule& module, Document&)
{
    CParamList params;
    Bind(params, 1, "\"dark\"");
    params.MakeTokenLists(nullptr);
    params.MakeTempVars(CBetterString("bench"), nullptr);
    Handle record = module.MakeDefaultMultipleSubInfo();
    RunTask(module, kTaskMultipleSubtraction, record, params);
    DisposeHandle(record);
    params.KillTempVars();
    params.KillTokenLists();
}

void BM_SubtractTask(benchmark::State& state) { MeasureAgainstCore(state, SubtractCore, SubtractTask); }
BENCHMARK(BM_SubtractTask)->Unit(benchmark::kMillisecond)->Iterations(6);

void MergeCore(CProcessTasksAutoModule&, Document& document)
{
    const Str255 name = { 1, 'm' };
    CLayer* destination = document.document.GetLayerManager()->AddNewLayer(kImageLayer, 144, name, true);
    CImageMerger merger;
    for (long n = 1; n <= document.layers.GetNumItems(); ++n)
        merger.AddSrcLayer(document.layers.NthItem(n));
    merger.SetDestinationLayer(destination);
    merger.Merge(2);
}

void MergeTask(CProcessTasksAutoModule& module, Document&)
{
    CParamList params;
    Handle record = module.MakeDefaultMultipleMergeInfo();
    RunTask(module, kTaskMultipleMerging, record, params);
    DisposeHandle(record);
}

void BM_MergeTask(benchmark::State& state) { MeasureAgainstCore(state, MergeCore, MergeTask); }
BENCHMARK(BM_MergeTask)->Unit(benchmark::kMillisecond)->Iterations(6);

void AverageCore(CProcessTasksAutoModule&, Document& document)
{
    CImageAverager averager;
    document.document.GetLayerManager()->AddLayer(averager.AverageLayers(document.layers));
}

void AverageTask(CProcessTasksAutoModule& module, Document&)
{
    CParamList params;
    Handle record = module.MakeDefaultMultipleMergeInfo();
    toolbox::StoreBE16(*record + 2, 0);
    RunTask(module, kTaskMultipleMerging, record, params);
    DisposeHandle(record);
}

void BM_AverageTask(benchmark::State& state) { MeasureAgainstCore(state, AverageCore, AverageTask); }
BENCHMARK(BM_AverageTask)->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace
