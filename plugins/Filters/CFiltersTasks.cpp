// The Filters module's automation tasks: their records, set-up panels, descriptions and runs.

#include "CFilters.h"

#include "CBetterKernelFilter.h"
#include "CBetterSettingSaver.h"
#include "CKernelDataTool.h"
#include "CMedianFilter.h"
#include "FiltersResources.h"

#include "automation/AutomationRunner.h"
#include "automation/CParamList.h"
#include "automation/CParameter.h"
#include "controls/CProgress.h"
#include "controls/ProgressDialog.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "foundation/CRegion.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWorld.h"
#include "image/CImageSelection.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr OSType kKernelStore = 'KRNL';
// Every selected layer for the median, which takes any depth; the kernel refuses selected 1-bit markers (type
// 2) and type 15, which it skips.
constexpr unsigned long kMedianLayers = 0x80003FFF;
// The same value as CFiltersDlgDirector::kFilteredLayers; change both together if the kernel task
// and the dialogs are to go on taking the same layers.
constexpr unsigned long kKernelLayers = 0x800037FD;
constexpr long kSmallestWindow = 3, kLargestWindow = 21;
// Entry 1 of the module's first text list titles the median's progress window, shown after half a second.
constexpr short kMedianProgressTitle = 1;
constexpr short kMedianProgressDelay = 30;
constexpr long kMedianProgressPeriod = 2;

// The median task's progress window: it follows the filter's rows over the layers to filter and, when the user
// stops, asks the filter to stop at its next row.
class MedianTaskProgress : public CCollaborator {
public:
    // Each layer counts for 100 on the bar, and at least one layer is assumed, so the total is not
    // zero when no layer is to be filtered. The filter is held by reference and has to outlive
    // this object.
    MedianTaskProgress(CMedianFilter& filter, long layers, const CBetterString& title)
        : filter(filter)
        , window(100 * std::max(layers, 1L), title, kProgressStopButton, kMedianProgressDelay)
    {
        // Reports a few times a second are enough for the window to answer at once.
        filter.GetProgress().SetSendPeriod(kMedianProgressPeriod);
        // From here on the filter's progress reports arrive in ProviderChanged.
        DependUpon(&filter.GetProgress());
    }
    void NextLayer() { ++done; }
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override
    {
        if (reason != kStagedProgressValue) {
            CCollaborator::ProviderChanged(provider, reason, info);
            return;
        }
        // For this reason info points to an SInt32 with the current layer's progress. With two of
        // four layers done and the third at 40, the bar stands at 240 of 400. RequestAbort only
        // asks; DoMedianTask learns of the stop from WasAborted after ApplyFilter returns.
        if (!window.Update(100 * done + *static_cast<SInt32*>(info)))
            filter.RequestAbort();
    }

private:
    CMedianFilter& filter;
    CProgress window;
    long done = 0;
};

bool IsKernelTask(long task)
{
    return task == CFilters::kKernelTask || task == CFilters::kKernelSelectedTask;
}

bool IsMedianTask(long task)
{
    return task == CFilters::kMedianTask || task == CFilters::kMedianSelectedTask;
}

// The data of a task step, when it is one of ours and has the size of its kind.
UInt8* TaskBytes(long task, Handle settings)
{
    if (!settings || !*settings)
        return nullptr;
    long wanted = 0;
    if (IsKernelTask(task))
        wanted = CFilters::kKernelTaskBytes;
    else if (IsMedianTask(task))
        wanted = CFilters::kMedianTaskBytes;
    if (wanted == 0 || GetHandleSize(settings) != wanted)
        return nullptr;
    // This points into the handle's block and owns nothing, so it holds only while the block is
    // neither moved, resized nor disposed of.
    return reinterpret_cast<UInt8*>(*settings);
}

// The kernel position of a task record. Records are big-endian; those written in a processor's own order by
// earlier versions are read in whichever order gives a position from 1 to count.
long KernelPosition(const UInt8* bytes, long count)
{
    const long big = long(SInt32(toolbox::LoadBE32(bytes + CFilters::kKernelPositionAt)));
    if (big >= 1 && big <= count)
        return big;
    // With five kernels, the bytes 03 00 00 00 read 50331648 in big-endian order, which is out of
    // range; swapped they give 3.
    const long swapped = long(SInt32(toolbox::SwapBytes32(toolbox::LoadBE32(bytes + CFilters::kKernelPositionAt))));
    // When neither order fits, the big-endian value comes back although it is out of range, so
    // callers have to cope with a position that names no kernel.
    return swapped >= 1 && swapped <= count ? swapped : big;
}

ControlRef PanelControl(taskSetupRec* setup, short item)
{
    // Item constants are offsets from the panel's first item: with firstItem 10, the whole image
    // button is dialog item 11. A missing control gives null, and the callers then skip that
    // setting.
    ControlRef control = nullptr;
    if (!setup->dialog || GetDialogItemAsControl(setup->dialog, short(setup->firstItem + item), &control) != noErr)
        return nullptr;
    return control;
}

// The variable text of a parameter without the quotation marks at its ends; empty when it is missing.
std::string ParameterText(CParamList* params, short id)
{
    CParameter* parameter = params ? params->FindByParamID(id) : nullptr;
    if (!parameter)
        return std::string();
    std::string text(parameter->valueText.View());
    if (!text.empty() && text.front() == '"')
        text.erase(0, 1);
    // Emptiness is tested again because a text that was a single quotation mark has just become
    // empty, and back() must not be called on an empty string.
    if (!text.empty() && text.back() == '"')
        text.pop_back();
    return text;
}

void ReplaceFirst(std::string& text, const std::string& what, const std::string& with)
{
    // Only the first occurrence is replaced, and a text without it stays as it is.
    const size_t at = text.find(what);
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
}

// The kernel store with the built-in kernels first; the data tool loads into kernel.
std::unique_ptr<CBetterSettingSaver> KernelStore(CBetterKernelFilter* kernel)
{
    auto store = std::make_unique<CBetterSettingSaver>(kKernelStore);
    // The tool keeps the kernel pointer, so the kernel has to live as long as the store loads
    // through it. A null kernel will do where entries are only counted, as in DoKernelTask.
    store->AttachDataTool(new CKernelDataTool(gFilters, kernel));
    return store;
}

} // namespace

bool CFilters::IsValidMedianDimention(CVariable* variable)
{
    if (!variable)
        return false;
    // The finite test keeps out infinities and NaN. Both ends of the range are allowed and even
    // sizes pass: 3, 4 and 21 are accepted, while 2, 3.5 and 22 are refused.
    const double value = variable->GetAsDouble();
    return std::isfinite(value) && value == std::trunc(value) && value >= kSmallestWindow && value <= kLargestWindow;
}

void CFilters::AutoSetupDefaultState(taskSetupRec* setup)
{
    if (!setup)
        return;
    const long task = setup->header[0];
    if (!IsKernelTask(task) && !IsMedianTask(task))
        return;
    // Cleared memory already means the whole image, since the flag at 0 is zero. The kernel
    // position needs a value of its own because positions count from 1.
    Handle data = NewHandleClear(IsKernelTask(task) ? kKernelTaskBytes : kMedianTaskBytes);
    FailIfNull(data);
    if (IsKernelTask(task))
        toolbox::StoreBE32(*data + kKernelPositionAt, 1);
    // The handle now belongs to the set-up record; nothing here disposes of it.
    setup->settings = data;
}

void CFilters::AutoEnterSetupPanel(taskSetupRec* setup)
{
    UInt8* bytes = setup ? TaskBytes(setup->header[0], setup->settings) : nullptr;
    if (!bytes || !setup->dialog)
        return;
    if (ControlRef whole = PanelControl(setup, kWholeImageItem))
        SetControlValue(whole, bytes[0] ? 0 : 1);
    if (ControlRef within = PanelControl(setup, kWithinSelectionItem))
        SetControlValue(within, bytes[0] ? 1 : 0);
    if (!IsKernelTask(setup->header[0]))
        return;
    CPlugLoader own(this);
    CBetterKernelFilter kernel;
    std::unique_ptr<CBetterSettingSaver> store = KernelStore(&kernel);
    // The pop-up has to be filled before its value is set below, since the value is the number of
    // one of its items. Those count from 1, as kernel positions do.
    store->FillPopupWithDirectory(setup->dialog, short(setup->firstItem + kKernelPopupItem));
    if (ControlRef popup = PanelControl(setup, kKernelPopupItem))
        SetControlValue(popup, short(KernelPosition(bytes, store->CountEntries())));
}

void CFilters::AutoAcceptSetupPanel(taskSetupRec* setup)
{
    UInt8* bytes = setup ? TaskBytes(setup->header[0], setup->settings) : nullptr;
    if (!bytes)
        return;
    // The two buttons share one flag, so reading this one is enough.
    if (ControlRef within = PanelControl(setup, kWithinSelectionItem))
        bytes[0] = GetControlValue(within) ? 1 : 0;
    if (!IsKernelTask(setup->header[0]))
        return;
    // The position is written big-endian whatever order it was read in, so accepting the panel
    // also converts a record that was in the other order.
    if (ControlRef popup = PanelControl(setup, kKernelPopupItem))
        toolbox::StoreBE32(bytes + kKernelPositionAt, UInt32(GetControlValue(popup)));
}

void CFilters::AutoTaskDescription(taskSetupRec* setup)
{
    if (!setup || !setup->description)
        return;
    const long task = setup->header[0];
    if (!IsKernelTask(task) && !IsMedianTask(task))
        return;
    // Bytes is null when the record is missing or has the wrong size; the description then speaks
    // of the whole image and, for a kernel task, of the first kernel.
    const UInt8* bytes = TaskBytes(task, setup->settings);
    const std::string where = bytes && bytes[0] ? "ROI" : "whole image";
    std::string text;
    if (IsKernelTask(task)) {
        CPlugLoader own(this);
        CBetterKernelFilter kernel;
        std::unique_ptr<CBetterSettingSaver> store = KernelStore(&kernel);
        const long position = bytes ? KernelPosition(bytes, store->CountEntries()) : 1;
        // The name starts out empty, so a position outside the store leaves a blank in the
        // description instead of stray characters.
        Str255 name { 0 };
        // The store counts entries from 0 and task records from 1, hence the position - 1.
        if (position >= 1 && position <= store->CountEntries())
            store->GetNameOfPos(position - 1, name);
        text = "Apply a %1 Kernel filter to the %2";
        // A Str255 keeps its length in byte 0 and its characters from byte 1.
        ReplaceFirst(text, "%1", std::string(reinterpret_cast<const char*>(name + 1), name[0]));
        ReplaceFirst(text, "%2", where);
    } else {
        text = "Apply a Median filter with width \"%1\" and height \"%2\" to the %3";
        // The window's size is kept in the task's parameters, not in its record, and is shown as
        // the user typed it, which may be a variable's name.
        ReplaceFirst(text, "%1", ParameterText(setup->params, kWidthParam));
        ReplaceFirst(text, "%2", ParameterText(setup->params, kHeightParam));
        ReplaceFirst(text, "%3", where);
    }
    *setup->description = CBetterString(text.c_str());
}

CBenchMainDocument* CFilters::GetTargetDoc(taskExecuteRec* task)
{
    AutoTargetRecord* target = nullptr;
    if (!task->callback || task->callback(task->callbackReference, kTaskCallbackTarget, &target) != noErr || !target)
        return nullptr;
    // The record's target is taken as a CCollaborator first so that dynamic_cast can check its
    // real type; a target that is not a CBenchMainDocument gives null.
    return dynamic_cast<CBenchMainDocument*>(static_cast<CCollaborator*>(target->target));
}

std::unique_ptr<CRegion> CFilters::GetRegion(taskExecuteRec* task, bool withinSelection)
{
    CBenchMainDocument* document = GetTargetDoc(task);
    if (!document)
        return nullptr;
    CLayerManager* manager = document->GetLayerManager();
    // This test comes before the whole-image return, so a document without a current layer fails
    // even when no region is wanted.
    if (!manager || !manager->GetTopLayer())
        Failure(gRB + kErrNoCurrentLayer, 0);
    if (!withinSelection)
        return nullptr;
    CImageSelection* selection = document->GetPanorama() ? document->GetPanorama()->GetSelection() : nullptr;
    if (!selection || !selection->SelectionNotEmpty())
        Failure(gRB + kErrEmptySelection, 0);
    toolbox::OwnedRegion outline(selection->GetSelectionRgn());
    return std::make_unique<CRegion>(outline.get());
}

void CFilters::AutoDoFunction(taskExecuteRec* task)
{
    if (!task)
        return;
    // The task methods fetch the document again and use it without a null test, relying on this
    // check.
    CBenchMainDocument* document = GetTargetDoc(task);
    if (!document)
        return;
    switch (task->taskNumber) {
    case kMedianTask:
        DoMedianTask(task, false);
        break;
    case kKernelTask:
        DoKernelTask(task, false);
        break;
    case kMedianSelectedTask:
        DoMedianTask(task, true);
        break;
    case kKernelSelectedTask:
        DoKernelTask(task, true);
        break;
    default:
        return;
    }
    // Reached only when the task ran to its end; a failure leaves the method earlier and the
    // document is not marked as changed here.
    document->SetChanged(true);
}

void CFilters::LoadKernel(long position, CBetterKernelFilter& kernel)
{
    CPlugLoader own(this);
    std::unique_ptr<CBetterSettingSaver> store = KernelStore(&kernel);
    Handle data = nullptr;
    // A saved kernel comes back as data. A built-in one is put straight into kernel by the data
    // tool, so no data is needed and ValuesSet below tells whether it arrived. The kernel passed
    // in must therefore have no values yet, or a missing position would pass for a loaded one.
    const bool read = store->ReadData(position - 1, &data) && data;
    // The guard copies the handle's value, so it has to be made after ReadData has filled it in.
    // It also disposes of the data when LoadFrom fails.
    ScopeGuard dispose([data] {
        if (data)
            DisposeHandle(data);
    });
    if (read)
        kernel.LoadFrom(data);
    else if (!kernel.ValuesSet())
        Failure(gRB + kErrNoSuchKernel, 0);
}

void CFilters::DoKernelTask(taskExecuteRec* task, bool selectedLayers)
{
    const UInt8* bytes = TaskBytes(task->taskNumber, task->settings);
    // Unlike the median task, this one cannot go on without its record, which is where the
    // kernel's position is kept.
    if (!bytes)
        Failure(gRB + kErrNoSuchKernel, 0);
    CBenchMainDocument* document = GetTargetDoc(task);
    CLayerManager* manager = document->GetLayerManager();
    CLayer* current = manager ? manager->GetTopLayer() : nullptr;
    if (!current)
        Failure(gRB + kErrNoCurrentLayer, 0);
    std::unique_ptr<CRegion> region = GetRegion(task, bytes[0] != 0);
    CBetterKernelFilter kernel;
    {
        CPlugLoader own(this);
        // The position is checked against the number of kernels first, as that decides which byte
        // order the record is read in.
        LoadKernel(KernelPosition(bytes, KernelStore(nullptr)->CountEntries()), kernel);
    }
    if (!selectedLayers) {
        CLayerLocker lock(current, true);
        // The qualified name calls CKernelFilter's own ApplyFilter, bypassing virtual dispatch. An
        // empty region pointer stands for the whole image.
        kernel.CKernelFilter::ApplyFilter(current->GetImage(), nullptr, region.get());
    } else {
        // The same region, taken from the document's one selection, applies to each layer.
        for (CLayer* layer = manager->GetLayerBelow(nullptr, kKernelLayers); layer;
             layer = manager->GetLayerBelow(layer, kKernelLayers)) {
            CLayerLocker lock(layer, true);
            kernel.CKernelFilter::ApplyFilter(layer->GetImage(), nullptr, region.get());
        }
    }
    manager->RefreshEnclosure();
}

void CFilters::DoMedianTask(taskExecuteRec* task, bool selectedLayers)
{
    const UInt8* bytes = TaskBytes(task->taskNumber, task->settings);
    CBenchMainDocument* document = GetTargetDoc(task);
    CLayerManager* manager = document->GetLayerManager();
    CLayer* current = manager ? manager->GetTopLayer() : nullptr;
    if (!current)
        Failure(gRB + kErrNoCurrentLayer, 0);
    // A missing record counts as the whole image, since the window's size comes from the
    // parameters.
    std::unique_ptr<CRegion> region = GetRegion(task, bytes && bytes[0] != 0);
    CVariable* width = task->params ? task->params->ExtractVariable(kWidthParam) : nullptr;
    if (!IsValidMedianDimention(width))
        Failure(gRB + kErrMedianWidth, 0);
    CVariable* height = task->params ? task->params->ExtractVariable(kHeightParam) : nullptr;
    if (!IsValidMedianDimention(height))
        Failure(gRB + kErrMedianHeight, 0);
    // Height goes first, then width. Both are shorts, so swapping them would compile without a
    // word. The casts lose nothing after the checks for whole numbers from 3 to 21.
    CMedianFilter filter(short(height->GetAsDouble()), short(width->GetAsDouble()));
    // The layers are gathered before any is filtered because the progress window needs their
    // number for its total. Selected layers without an image are left out.
    std::vector<CLayer*> layers;
    if (!selectedLayers)
        layers.push_back(current);
    else
        for (CLayer* layer = manager->GetLayerBelow(nullptr, kMedianLayers); layer;
             layer = manager->GetLayerBelow(layer, kMedianLayers))
            if (layer->GetImage())
                layers.push_back(layer);
    CBetterString title;
    {
        CPlugLoader own(this);
        title = CBetterString(short(gRB), kMedianProgressTitle);
    }
    // Declared after the filter, so it is destroyed before the filter it refers to.
    MedianTaskProgress progress(filter, long(layers.size()), title);
    // The layers filtered so far as they were, so that a Stop leaves every layer as it was.
    std::vector<std::pair<CLayer*, std::unique_ptr<CGWorld>>> before;
    for (CLayer* layer : layers) {
        CLayerLocker lock(layer, true);
        // A single layer needs no copy, because a stopped pass leaves its own layer unchanged.
        // With more layers, the copy has to be taken before ApplyFilter writes to the image.
        if (layers.size() > 1)
            before.emplace_back(layer, std::unique_ptr<CGWorld>(layer->GetImage()->Clone(nullptr)));
        filter.ApplyFilter(layer->GetImage(), nullptr, region.get());
        if (filter.WasAborted())
            break;
        progress.NextLayer();
    }
    // If the user stops in the second of three layers, before holds copies of the first two. Both
    // are copied back; the third was not touched.
    if (filter.WasAborted()) {
        // The stopped pass left its own layer as it was; the ones before it get their images back.
        for (auto& [layer, image] : before) {
            CLayerLocker lock(layer, true);
            layer->GetImage()->Copy(image.get(), srcCopy);
        }
        manager->RefreshEnclosure();
        // Failing here also keeps AutoDoFunction from marking the document as changed.
        Failure(userCanceledErr, 0);
    }
    manager->RefreshEnclosure();
}
