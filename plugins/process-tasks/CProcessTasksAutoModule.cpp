/*
 * Runs image-layer tasks for an automation host: background subtraction, merging, compositing and
 * contrast stretching, plus the setup panels and the sentences that describe them. A task number
 * selects the handler in each entry point. The two subtraction and two merging tasks share small
 * handle-based settings records, which the panels write and the handlers and descriptions read by
 * byte offset, so an offset changed in one place must change in all. Names of layers and results
 * arrive separately as numbered task parameters. Handlers report trouble through Failure, which
 * leaves the function, or as text sent back to the task.
 */
#include "CProcessTasksAutoModule.h"

#include "MGetLayerSizeAutoTask.h"
#include "MGetPixelValueAutoTask.h"
#include "MSetPixelValueAutoTask.h"
#include "shared/entry/PlugInEntry.h"
#include "shared/entry/TaskPanel.h"
#include "shared/entry/TaskTexts.h"
#include "shared/entry/TaskValues.h"

#include "automation/MAutomatorTask.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CException.h"
#include "foundation/CPtrArray.h"
#include "foundation/CThread.h"
#include "foundation/CTimeStamp.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "imageops/CImageAverager.h"
#include "imageops/CImageMerger.h"
#include "imageops/CImageSubtractor.h"
#include "imageops/MContrastEnhancementStatsHelper.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <cstring>

// Resource base for the text lookups of the composite and contrast tasks. It is 0 until the
// module's constructor sets it, so those lookups need a constructed module.
short gRB = 0;

namespace {

// Layer filters for the manager's walks and counts. kSelectedButVideo differs from kSelected only
// in the cleared bit 0x0800.
constexpr unsigned long kSelected = 0x80003FFF, kSelectedButVideo = 0x800037FF, kSelectedColour = 0x800001FE;
constexpr short kDarkfield = 16, kBrightfield = 17;
constexpr short kCoreLayerTexts = 8951, kCompositeName = 17;
constexpr short kDefaultMergeText = 1, kNoSelectionText = 2, kContrastFailedText = 3;
// Grey depths are encoded as 128 plus the bit depth, so 8-bit grey is 128 + 8 = 136 and 16-bit
// grey is 144. Plain values such as 1 and 32 stay below that range, which lets
// FindLeastCommonDepth tell them apart by comparison.
constexpr short kColourDepth = 32, kGreyRequest = 128, kGreyByte = 136;
constexpr short kModeAverage = 0, kModeColour = 2;
const char* const kDefaultSuffix = ".sub";

// For parameters the task cannot run without. The dereference after the check relies on Failure
// not returning.
CBetterString RequiredName(taskExecuteRec* task, short id)
{
    CVariable* variable = TaskParameter(task, id);
    if (!variable)
        Failure(kErrMissingParameter, 0);
    return VariableText(*variable);
}

// Turns a name into a layer or fails, so callers need no null check. The lookup takes a Pascal
// string, which holds at most 255 bytes.
CLayer* LayerNamed(CLayerManager* manager, const CBetterString& name)
{
    Str255 pascal;
    name.GetPStr(pascal);
    CLayer* layer = manager->FindLayerByName(pascal);
    if (!layer)
        Failure(kErrLayerNotFound, 0);
    return layer;
}

// Builds a settings record with a big-endian 16-bit kind in bytes 0 and 1 and, optionally, one
// flag byte. A flagAt of 0 means no flag, since offset 0 belongs to the kind. The remaining bytes
// are zero, and the defaults below depend on that. The caller owns the handle.
Handle NewRecord(Size size, UInt16 kind, size_t flagAt, UInt8 flag)
{
    Handle data = NewHandleClear(size);
    FailIfNull(data);
    toolbox::StoreBE16(*data, kind);
    if (flagAt)
        (*data)[flagAt] = char(flag);
    return data;
}

// The text of a merge mode in the descriptions; any other mode keeps the placeholder.
std::string MergeModeText(short mode)
{
    return mode == kModeColour ? "RGB Merge" : mode == kModeAverage ? "Average Merge" : "%4";
}

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CProcessTasksAutoModule(plugIn);
}

CProcessTasksAutoModule::CProcessTasksAutoModule(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gRB = GetResBase();
}

CProcessTasksAutoModule::~CProcessTasksAutoModule() = default;

short CProcessTasksAutoModule::DispatchPlugMessage(short message, void* data)
{
    // Only the registration message is handled here; the rest must reach the base class.
    if (message == kAutoMsgRegisterTasks)
        return RegisterAutomatorTasks();
    return CAutoModule::DispatchPlugMessage(message, data);
}

short CProcessTasksAutoModule::RegisterAutomatorTasks()
{
    // These three tasks are objects of their own and do not pass through the switch in
    // AutoDoFunction.
    MAutomatorTask::RegisterTask(new MGetPixelValueAutoTask(this));
    MAutomatorTask::RegisterTask(new MSetPixelValueAutoTask(this));
    MAutomatorTask::RegisterTask(new MGetLayerSizeAutoTask(this));
    return noErr;
}

CBenchMainDocument* CProcessTasksAutoModule::GetTargetDoc(taskExecuteRec* task)
{
    // A null result is left to the caller: RequiredLayers turns it into a failure, while the
    // contrast tasks simply return.
    return task ? MAutomatorTask::GetTargetDoc(task->callback, task->callbackReference) : nullptr;
}

Handle CProcessTasksAutoModule::MakeDefaultSubInfo()
{
    // Byte 2 set to 1 selects darkfield. Byte 4 stays 0, which means the result goes to a new
    // layer instead of replacing the original.
    Handle data = NewRecord(kSubInfoSize, 1, 2, 1);
    (*data)[3] = 1;
    return data;
}

Handle CProcessTasksAutoModule::MakeDefaultMultipleSubInfo()
{
    return MakeDefaultSubInfo();
}

Handle CProcessTasksAutoModule::MakeDefaultMergeInfo()
{
    Handle data = NewRecord(kMergeInfoSize, 2, 0, 0);
    // The mode is a big-endian 16-bit value in bytes 2 and 3. Byte 4 stays 0, so by default two
    // layers are merged and no third name is required.
    toolbox::StoreBE16(*data + 2, kModeColour);
    return data;
}

Handle CProcessTasksAutoModule::MakeDefaultMultipleMergeInfo()
{
    // Same mode position as the single merge record, but kind 1 and its own size; there is no
    // third-layer flag because the sources come from the selection.
    Handle data = NewRecord(kMultipleMergeInfoSize, 1, 0, 0);
    toolbox::StoreBE16(*data + 2, kModeColour);
    return data;
}

// Returns the task's own record if it is large enough, otherwise replaces it with a default. The
// handle stays in task->settings, so callers must not dispose of it.
Handle CProcessTasksAutoModule::RecordOf(taskExecuteRec* task, Size size, Handle (CProcessTasksAutoModule::*make)())
{
    if (task->settings && *task->settings && GetHandleSize(task->settings) >= size)
        return task->settings;
    // The new record is made before the old one is disposed of, so a failed allocation leaves
    // task->settings pointing at a valid handle.
    Handle fresh = (this->*make)();
    if (task->settings)
        DisposeHandle(task->settings);
    task->settings = fresh;
    return fresh;
}

// Gives both the document and its layer manager, or fails. After it returns, neither needs a null
// check.
CLayerManager* CProcessTasksAutoModule::RequiredLayers(taskExecuteRec* task, CBenchMainDocument** document)
{
    *document = GetTargetDoc(task);
    CLayerManager* manager = *document ? (*document)->GetLayerManager() : nullptr;
    if (!manager)
        Failure(kErrNoTargetDocument, 0);
    return manager;
}

void CProcessTasksAutoModule::AutoDoFunction(taskExecuteRec* task)
{
    if (!task)
        return;
    switch (task->taskNumber) {
    case kTaskSubtraction:
        return DoSubtraction(task);
    case kTaskMerging:
        return DoMerging(task);
    case kTaskMultipleSubtraction:
        return DoMultipleSubtraction(task);
    case kTaskMultipleMerging:
        return DoMultipleMerging(task);
    case kTaskMergeToComposite:
        return DoMergeToComposite(task);
    case kTaskAutoContrast:
        return DoAutoContrast(task);
    case kTaskAutoContrastSelected:
        return DoAutoContrastSelected(task);
    default:
        return;
    }
}

// Overwrites setup->settings without disposing of an earlier handle, so the caller must deal with
// that first, as PanelRecord does. Tasks without a record leave the field untouched.
void CProcessTasksAutoModule::AutoSetupDefaultState(taskSetupRec* setup)
{
    if (!setup)
        return;
    switch (setup->header[0]) {
    case kTaskSubtraction:
        setup->settings = MakeDefaultSubInfo();
        return;
    case kTaskMultipleSubtraction:
        setup->settings = MakeDefaultMultipleSubInfo();
        return;
    case kTaskMerging:
        setup->settings = MakeDefaultMergeInfo();
        return;
    case kTaskMultipleMerging:
        setup->settings = MakeDefaultMultipleMergeInfo();
        return;
    default:
        return;
    }
}

// ---- Subtraction ----

void CProcessTasksAutoModule::DoSubtraction(taskExecuteRec* task)
{
    const UInt8* record
        = reinterpret_cast<const UInt8*>(*RecordOf(task, kSubInfoSize, &CProcessTasksAutoModule::MakeDefaultSubInfo));
    // The flags are copied out at once because the record pointer leads into a relocatable handle
    // block, which later calls that allocate memory may move.
    const bool darkfield = record[2] != 0;
    const bool inPlace = record[4] != 0;
    const CBetterString backgroundName = RequiredName(task, 1);
    const CBetterString layerName = RequiredName(task, 2);
    // The result name is demanded only when a new layer will be made. All names are read before
    // the document is touched, so a missing one fails with nothing changed.
    const CBetterString resultName = inPlace ? CBetterString() : RequiredName(task, 3);
    CBenchMainDocument* document = nullptr;
    CLayerManager* manager = RequiredLayers(task, &document);
    CLayer* background = LayerNamed(manager, backgroundName);
    CLayer* layer = LayerNamed(manager, layerName);
    // The named layer is given the chosen background type here, whereas DoMultipleSubtraction
    // accepts only a layer that already has it.
    background->SetLayerType(darkfield ? kDarkfield : kBrightfield);
    CImageSubtractor subtractor(manager);
    subtractor.SetBackgroundLayer(background);
    subtractor.AddDestLayer(layer);
    if (const short result = subtractor.Subtract(inPlace, true))
        Failure(result, 0);
    // The comparison with the source keeps the source from being renamed should it be the last
    // added layer itself.
    if (!inPlace)
        if (CLayer* made = manager->GetLastAddedLayer(); made && made != layer)
            made->SetLayerName(resultName);
}

void CProcessTasksAutoModule::DoMultipleSubtraction(taskExecuteRec* task)
{
    const UInt8* record = reinterpret_cast<const UInt8*>(
        *RecordOf(task, kSubInfoSize, &CProcessTasksAutoModule::MakeDefaultMultipleSubInfo));
    const bool darkfield = record[2] != 0;
    const bool inPlace = record[4] != 0;
    const CBetterString backgroundName = RequiredName(task, 1);
    CVariable* suffix = TaskParameter(task, 2);
    // Without a suffix the results are named as the description says: the layer's name and ".sub".
    const CBetterString stub = suffix ? suffix->GetAsCString() : CBetterString(kDefaultSuffix);
    CBenchMainDocument* document = nullptr;
    CLayerManager* manager = RequiredLayers(task, &document);
    Str255 pascal;
    backgroundName.GetPStr(pascal);
    CLayer* background = manager->FindLayerByName(pascal);
    // A missing background and one of the wrong type give the same error. With the darkfield flag
    // set the layer must have type 16, otherwise 17.
    if (!background || background->GetLayerType() != (darkfield ? kDarkfield : kBrightfield))
        Failure(kErrBadBackground, 0);
    CImageSubtractor subtractor(manager);
    subtractor.SetBackgroundLayer(background);
    Str255 stubText;
    stub.GetPStr(stubText);
    subtractor.SetNameStub(CBetterString(stubText));
    // Starting from null, the walk passes through the selected layers until null comes back. It
    // ends before Subtract runs, so layers created by the subtraction cannot become destinations.
    for (CLayer* layer = manager->GetLayerBelow(nullptr, kSelected); layer;
         layer = manager->GetLayerBelow(layer, kSelected))
        subtractor.AddDestLayer(layer);
    if (const short result = subtractor.Subtract(inPlace, true))
        Failure(result, 0);
}

// ---- Merging ----

CBetterString CProcessTasksAutoModule::DefaultMergeName(CLayerManager* manager)
{
    // Fills the number of the next layer into the module's text, so a next ID of 7 replaces "%1"
    // with "7". It must be called before the merged layer is added for the number to refer to that
    // layer.
    std::string text = ModuleText(this, short(GetResBase() + kProcessTexts), kDefaultMergeText);
    ReplaceFirst(text, "%1", std::to_string(manager->GetNextLayerID()));
    return CBetterString(text.c_str());
}

// One step of a fold: takes the depth needed so far and returns the depth that also suits this
// layer. Starting at 1, an 8-bit layer of kind 5 gives 136, and a following 16-bit deep grey layer
// of a kind above 5 gives 16 + 128 = 144. Once the value is 32 it stays 32 for all later layers.
short CProcessTasksAutoModule::FindLeastCommonDepth(CLayer* layer, short depth)
{
    const short d = layer->GetLayerDepth();
    const unsigned long kind = layer->GetImageTypeCode();
    short v = depth;
    switch (layer->GetLayerType()) {
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        // These layer types force colour whatever their pixel depth; the value 32 then leaves
        // through the early return below.
        v = kColourDepth;
        break;
    default:
        break;
    }
    // The first layer deeper than one bit lifts the starting value 1 to 136. Other values below
    // 137 are final here: 1 for a one-bit layer, or 32 for colour.
    if (d > 1 && v == 1)
        v = kGreyByte;
    else if (v != kGreyByte && v < kGreyByte + 1)
        return v;
    if (v == kGreyByte) {
        // Kinds up to 5 are content with 136. A higher kind must be deep greyscale, and then its
        // own depth counts; anything else falls back to 32.
        if (kind > 5) {
            if (!layer->IsDeepGreyscaleLayer())
                return kColourDepth;
            v = short(d + kGreyRequest);
        }
        if (v < kGreyByte + 1)
            return v;
    }
    // Reached only with a value above 136, for instance 144 from an earlier layer. A layer that is
    // neither deep greyscale nor of kind 5 then turns the whole merge to colour.
    if (!layer->IsDeepGreyscaleLayer() && kind != 5)
        return kColourDepth;
    {
        // The layer stays locked while its image's colour table is examined; the block releases
        // the lock before the final depth is computed.
        CLayerLocker lock(layer, false);
        CTabHandle table = layer->GetImage() ? layer->GetImage()->GetColours() : nullptr;
        constexpr short kGreyTableSeed = 40;
        // An 8-bit image can hold colours through its table, so a table with another seed means
        // 32. A layer without a table passes as grey.
        if (table && (*table)->ctSeed != kGreyTableSeed)
            return kColourDepth;
    }
    // The deeper grey wins: 144 so far and an 8-bit layer give max(144, 136) = 144.
    return std::max<short>(v, short(d + kGreyRequest));
}

void CProcessTasksAutoModule::MergeInto(
    CLayerManager* manager, CPtrArray<CLayer>& sources, short mode, short depth, const CBetterString& name)
{
    // Averaging creates its own result layer, so the depth argument has no effect on this path.
    // The layer gets its name before it is added to the manager.
    if (mode == kModeAverage) {
        CImageAverager averager;
        CLayer* average = averager.AverageLayers(sources);
        FailIfNull(average);
        average->SetLayerName(name);
        manager->AddLayer(average);
        return;
    }
    Str255 pascal;
    name.GetPStr(pascal);
    // The merger writes into an existing layer, so the destination is added first. Callers must
    // have gathered the sources by now, or a walk over the selection might meet the destination.
    CLayer* destination = manager->AddNewLayer(kImageLayer, depth, pascal, true);
    if (!destination)
        Failure(memFullErr, 0);
    CImageMerger merger;
    // CPtrArray counts from 1, so the last index is GetNumItems() itself.
    for (long n = 1; n <= sources.GetNumItems(); ++n)
        merger.AddSrcLayer(sources.NthItem(n));
    merger.SetDestinationLayer(destination);
    if (const short result = merger.Merge(mode))
        Failure(result, 0);
}

void CProcessTasksAutoModule::DoMerging(taskExecuteRec* task)
{
    // Unlike the tasks that use RecordOf, this one makes no default: a missing or short record
    // ends it with nothing done.
    if (!task->settings || !*task->settings || GetHandleSize(task->settings) < Size(kMergeInfoSize))
        return;
    const UInt8* record = reinterpret_cast<const UInt8*>(*task->settings);
    const short mode = short(toolbox::LoadBE16(record + 2));
    const bool third = record[4] != 0;
    std::vector<CBetterString> names = { RequiredName(task, 1), RequiredName(task, 2) };
    if (third)
        names.push_back(RequiredName(task, 3));
    CBenchMainDocument* document = nullptr;
    CLayerManager* manager = RequiredLayers(task, &document);
    CVariable* given = TaskParameter(task, 4);
    CBetterString name = given ? VariableText(*given) : CBetterString();
    // An absent and an empty name are treated alike, and both get the numbered default.
    if (name.length() == 0)
        name = DefaultMergeName(manager);
    CPtrArray<CLayer> sources;
    for (const CBetterString& each : names)
        sources.Add(LayerNamed(manager, each));
    // 1 is the lowest value of the fold and places no demand on the result; each source can then
    // raise it.
    short depth = 1;
    for (long n = 1; n <= sources.GetNumItems(); ++n)
        depth = FindLeastCommonDepth(sources.NthItem(n), depth);
    MergeInto(manager, sources, mode, depth, name);
    document->SetChanged(true);
}

void CProcessTasksAutoModule::DoMultipleMerging(taskExecuteRec* task)
{
    const UInt8* record = reinterpret_cast<const UInt8*>(
        *RecordOf(task, kMultipleMergeInfoSize, &CProcessTasksAutoModule::MakeDefaultMultipleMergeInfo));
    const short mode = short(toolbox::LoadBE16(record + 2));
    CBenchMainDocument* document = nullptr;
    CLayerManager* manager = RequiredLayers(task, &document);
    CVariable* given = TaskParameter(task, 1);
    CBetterString name = given ? VariableText(*given) : CBetterString();
    if (name.length() == 0)
        name = DefaultMergeName(manager);
    CPtrArray<CLayer> sources;
    // Video layers are left out of an average but stay in for the other modes.
    for (CLayer* layer = manager->GetLayerBelow(nullptr, kSelected); layer;
         layer = manager->GetLayerBelow(layer, kSelected))
        if (mode != kModeAverage || layer->GetLayerType() != kVideoLayer)
            sources.Add(layer);
    // An empty selection ends the task quietly, before a layer is added or the document is marked
    // as changed.
    if (sources.GetNumItems() == 0)
        return;
    // Depth 32 holds if a colour layer is selected, and also for averaging, where MergeInto
    // ignores it. Otherwise the manager works out a depth from the selected layers other than
    // video.
    short depth = kColourDepth;
    if (mode != kModeAverage && manager->CountLayers(kSelectedColour) < 1)
        depth = manager->FindLeastCommonDepth(kSelectedButVideo);
    MergeInto(manager, sources, mode, depth, name);
    document->SetChanged(true);
}

// ---- Composite and contrast ----

void CProcessTasksAutoModule::DoMergeToComposite(taskExecuteRec* task)
{
    CBenchMainDocument* document = nullptr;
    // Without a target the task reports the missing document, not a lack of memory.
    CLayerManager* manager = RequiredLayers(task, &document);
    // An empty selection is reported as text and ends normally, so no empty composite is left in
    // the document.
    if (manager->CountSelections() == 0) {
        SendTaskText(task, kTaskCallbackErrorText, ModuleText(this, short(gRB + kProcessTexts), kNoSelectionText));
        return;
    }
    CVariable* given = TaskParameter(task, 1);
    // A name that was passed is used even if empty; only an absent parameter brings in the stock
    // text.
    const CBetterString name = given ? VariableText(*given) : CBetterString(kCoreLayerTexts, kCompositeName);
    Str255 pascal;
    name.GetPStr(pascal);
    CLayer* composite = manager->AddNewLayer(kImageLayer, kColourDepth, pascal, true);
    if (!composite)
        Failure(memFullErr, 0);
    Rect bounds;
    composite->GetLayerBounds(&bounds);
    SInt64 sum = 0;
    long count = 0;
    {
        // Both locks cover all the drawing. They end with the block in reverse order, the image
        // before the layer.
        CLayerLocker lock(composite, true);
        CGWLocker port(composite->GetImage(), true);
        // The new image is painted black first, so areas that no layer covers have a defined
        // content.
        ForeColor(blackColor);
        PaintRect(&bounds);
        // This walk goes upwards, unlike the GetLayerBelow loops of the other tasks, so higher
        // layers are drawn after the lower ones.
        for (CLayer* layer = manager->GetLayerAbove(nullptr, kSelected); layer;
             layer = manager->GetLayerAbove(layer, kSelected)) {
            // The composite is already in the manager and may match the filter. Skipping it
            // prevents drawing it into itself and counting its own time stamp.
            if (layer == composite)
                continue;
            layer->Render(&bounds, &bounds);
            SInt64 at = 0;
            layer->GetTimeStamp()->GetMicroseconds(&at);
            sum += at;
            ++count;
        }
    }
    // The composite gets the mean time of its sources: 1,000,000 and 3,000,000 microseconds give
    // 2,000,000. The test avoids a division by zero when nothing was drawn, and the layer then
    // keeps its own stamp.
    if (count > 0)
        composite->GetTimeStamp()->SetMicroseconds(SInt64(sum / count));
    manager->SelectLayerAndRefresh(composite);
    document->SetChanged(true);
}

// Measures the image and maps the range between the two inner limits through a linear lookup
// table. Only a CDeepGrayGWorld will do; another image class, or no image, makes the cast yield
// null and the call fail.
void CProcessTasksAutoModule::AutoContrastLayer(CLayer* layer)
{
    CLayerLocker lock(layer, true);
    auto* deep = dynamic_cast<CDeepGrayGWorld*>(layer->GetImage());
    if (!deep)
        Failure(kErrNotDeepGrey, 0);
    MContrastEnhancementStatsHelper stats;
    stats.CalcStats(*deep);
    deep->SetLinearLUT(long(stats.lowestInner), long(stats.highestInner));
}

void CProcessTasksAutoModule::DoAutoContrast(taskExecuteRec* task)
{
    CBenchMainDocument* document = GetTargetDoc(task);
    CLayerManager* manager = document ? document->GetLayerManager() : nullptr;
    // No document means nothing to do here, whereas a document without a top layer is an error.
    if (!manager)
        return;
    CLayer* layer = manager->GetTopLayer();
    if (!layer)
        Failure(kErrNoCurrentLayer, 0);
    AutoContrastLayer(layer);
    document->Notify(nullptr);
}

void CProcessTasksAutoModule::DoAutoContrastSelected(taskExecuteRec* task)
{
    CBenchMainDocument* document = GetTargetDoc(task);
    CLayerManager* manager = document ? document->GetLayerManager() : nullptr;
    if (!manager)
        return;
    bool failed = false;
    for (CLayer* layer = manager->GetLayerBelow(nullptr, kSelected); layer;
         layer = manager->GetLayerBelow(layer, kSelected)) {
        // Each layer has its own try block, so one that is not deep grey does not keep the others
        // from being adjusted. Only CException is absorbed.
        try {
            AutoContrastLayer(layer);
        } catch (const CException&) {
            failed = true;
        }
        CThread::Yield(0);
    }
    // However many layers failed, one message is sent after the loop, and the document is still
    // notified because other layers may have changed.
    if (failed)
        SendTaskText(task, kTaskCallbackShowText, ModuleText(this, short(gRB + kProcessTexts), kContrastFailedText));
    document->Notify(nullptr);
}

// ---- Panels ----

UInt8* CProcessTasksAutoModule::PanelRecord(taskSetupRec* setup)
{
    // Gives the panel code a record of at least the size its task needs, replacing a missing or
    // short one by the default. The returned pointer leads into a relocatable block and should be
    // used at once, not kept.
    const long taskNumber = setup->header[0];
    const Size size = taskNumber == kTaskMerging ? Size(kMergeInfoSize)
        : taskNumber == kTaskMultipleMerging     ? Size(kMultipleMergeInfoSize)
                                                 : Size(kSubInfoSize);
    if (!setup->settings || !*setup->settings || GetHandleSize(setup->settings) < size) {
        if (setup->settings)
            DisposeHandle(setup->settings);
        // Cleared before the default is made, so a failed allocation cannot leave a disposed
        // handle in the setup.
        setup->settings = nullptr;
        AutoSetupDefaultState(setup);
    }
    return reinterpret_cast<UInt8*>(*setup->settings);
}

void CProcessTasksAutoModule::AutoEnterSetupPanel(taskSetupRec* setup)
{
    if (!setup || !setup->dialog)
        return;
    switch (setup->header[0]) {
    case kTaskSubtraction:
        return DoSubPanelEnter(setup);
    case kTaskMultipleSubtraction:
        return DoMultipleSubPanelEnter(setup);
    case kTaskMerging:
        return DoMergePanelEnter(setup);
    case kTaskMultipleMerging:
        return DoMultipleMergePanelEnter(setup);
    default:
        return;
    }
}

void CProcessTasksAutoModule::AutoClickSetupPanel(taskSetupRec* setup)
{
    if (!setup || !setup->dialog)
        return;
    switch (setup->header[0]) {
    case kTaskSubtraction:
        return DoSubPanelClick(setup);
    case kTaskMultipleSubtraction:
        return DoMultipleSubPanelClick(setup);
    case kTaskMerging:
        return DoMergePanelClick(setup);
    default:
        return;
    }
}

void CProcessTasksAutoModule::AutoAcceptSetupPanel(taskSetupRec* setup)
{
    if (!setup || !setup->dialog)
        return;
    switch (setup->header[0]) {
    case kTaskSubtraction:
        return DoSubPanelAccept(setup);
    case kTaskMultipleSubtraction:
        return DoMultipleSubPanelAccept(setup);
    case kTaskMerging:
        return DoMergePanelAccept(setup);
    case kTaskMultipleMerging:
        return DoMultipleMergePanelAccept(setup);
    default:
        return;
    }
}

// Items 3 and 4 show brightfield and darkfield, items 5 and 6 a new layer and the original one.
// Panel items and parameters are numbered separately: parameter 3 is the result name and is
// enabled only for a new layer.
void CProcessTasksAutoModule::DoSubPanelEnter(taskSetupRec* setup)
{
    const UInt8* record = PanelRecord(setup);
    SetPanelValue(setup, 4, record[2] ? 1 : 0);
    SetPanelValue(setup, 3, record[2] ? 0 : 1);
    SetPanelValue(setup, 6, record[4] ? 1 : 0);
    SetPanelValue(setup, 5, record[4] ? 0 : 1);
    EnablePanelParam(setup, 3, !record[4]);
}

// Keeps each pair of items exclusive by setting both from the hit. The record is not written until
// the panel is accepted.
void CProcessTasksAutoModule::DoSubPanelClick(taskSetupRec* setup)
{
    const short hit = PanelHit(setup);
    if (hit == 3 || hit == 4) {
        SetPanelValue(setup, 3, hit == 3);
        SetPanelValue(setup, 4, hit == 4);
    } else if (hit == 5 || hit == 6) {
        SetPanelValue(setup, 5, hit == 5);
        SetPanelValue(setup, 6, hit == 6);
        EnablePanelParam(setup, 3, hit == 5);
    }
}

void CProcessTasksAutoModule::DoSubPanelAccept(taskSetupRec* setup)
{
    UInt8* record = PanelRecord(setup);
    // One item of each pair is enough, since its partner always holds the opposite value.
    record[2] = PanelValue(setup, 4) ? 1 : 0;
    record[4] = PanelValue(setup, 6) ? 1 : 0;
}

// The numbering differs from the single subtraction panel: item 2 is darkfield, item 3 the
// original layers and item 4 new layers. Parameter 2 is the suffix, which matters only for new
// layers.
void CProcessTasksAutoModule::DoMultipleSubPanelEnter(taskSetupRec* setup)
{
    const UInt8* record = PanelRecord(setup);
    SetPanelValue(setup, 2, record[2] ? 1 : 0);
    SetPanelValue(setup, 1, record[2] ? 0 : 1);
    SetPanelValue(setup, 3, record[4] ? 1 : 0);
    SetPanelValue(setup, 4, record[4] ? 0 : 1);
    EnablePanelParam(setup, 2, !record[4]);
}

void CProcessTasksAutoModule::DoMultipleSubPanelClick(taskSetupRec* setup)
{
    const short hit = PanelHit(setup);
    if (hit == 1 || hit == 2) {
        SetPanelValue(setup, 1, hit == 1);
        SetPanelValue(setup, 2, hit == 2);
    } else if (hit == 3 || hit == 4) {
        SetPanelValue(setup, 3, hit == 3);
        SetPanelValue(setup, 4, hit == 4);
        EnablePanelParam(setup, 2, hit == 4);
    }
}

void CProcessTasksAutoModule::DoMultipleSubPanelAccept(taskSetupRec* setup)
{
    UInt8* record = PanelRecord(setup);
    // Reads items 2 and 3, the ones that stand for a set flag in this panel; they are not the same
    // numbers as in DoSubPanelAccept.
    record[2] = PanelValue(setup, 2) ? 1 : 0;
    record[4] = PanelValue(setup, 3) ? 1 : 0;
}

void CProcessTasksAutoModule::DoMergePanelEnter(taskSetupRec* setup)
{
    const UInt8* record = PanelRecord(setup);
    // Any mode other than 0 appears as colour, and accepting stores only 2 or 0. A stored 1 would
    // therefore come back as 2.
    const bool colour = toolbox::LoadBE16(record + 2) != 0;
    SetPanelValue(setup, 3, colour);
    SetPanelValue(setup, 4, !colour);
    SetPanelValue(setup, 9, record[4] ? 1 : 0);
    EnablePanelParam(setup, 3, record[4] != 0);
}

void CProcessTasksAutoModule::DoMergePanelClick(taskSetupRec* setup)
{
    const short hit = PanelHit(setup);
    if (hit == 3 || hit == 4) {
        SetPanelValue(setup, 3, hit == 3);
        SetPanelValue(setup, 4, hit == 4);
    }
    // Item 9 asks for a third layer. Its value is only read here, and it decides whether parameter
    // 3, the third layer's name, can be edited.
    if (hit == 9)
        EnablePanelParam(setup, 3, PanelValue(setup, 9) != 0);
}

void CProcessTasksAutoModule::DoMergePanelAccept(taskSetupRec* setup)
{
    UInt8* record = PanelRecord(setup);
    toolbox::StoreBE16(record + 2, PanelValue(setup, 3) ? kModeColour : kModeAverage);
    record[4] = PanelValue(setup, 9) ? 1 : 0;
}

void CProcessTasksAutoModule::DoMultipleMergePanelEnter(taskSetupRec* setup)
{
    const UInt8* record = PanelRecord(setup);
    // The same reading of the mode as in DoMergePanelEnter, shown in items 1 and 2.
    const bool colour = toolbox::LoadBE16(record + 2) != 0;
    SetPanelValue(setup, 1, colour);
    SetPanelValue(setup, 2, !colour);
}

void CProcessTasksAutoModule::DoMultipleMergePanelAccept(taskSetupRec* setup)
{
    UInt8* record = PanelRecord(setup);
    toolbox::StoreBE16(record + 2, PanelValue(setup, 1) ? kModeColour : kModeAverage);
}

// ---- Descriptions ----

void CProcessTasksAutoModule::AutoTaskDescription(taskSetupRec* setup)
{
    if (!setup || !setup->description)
        return;
    switch (setup->header[0]) {
    case kTaskSubtraction:
    case kTaskMerging:
    case kTaskMultipleSubtraction:
    case kTaskMultipleMerging:
    case kTaskMergeToComposite:
        *setup->description = CBetterString(Description(setup).c_str());
        return;
    default:
        return;
    }
}

// Builds the sentence from a template whose placeholders rise from left to right, and fills them
// from the last to the first. Inserted text then lies to the right of the placeholders still open,
// so a second layer actually named "%1" is not mistaken for the template's own "%1". A new
// template must keep this order.
std::string CProcessTasksAutoModule::Description(taskSetupRec* setup)
{
    const CParamList* params = setup->params;
    const auto stripped = [&](short id) { return ParameterText(params, id, ""); };
    const long taskNumber = setup->header[0];
    const Size size = taskNumber == kTaskMerging ? Size(kMergeInfoSize)
        : taskNumber == kTaskMultipleMerging     ? Size(kMultipleMergeInfoSize)
                                                 : Size(kSubInfoSize);
    Handle fallback = nullptr;
    // Frees the temporary default record on every way out, including an exception. The lambda
    // captures by reference, so it sees the handle assigned later.
    ScopeGuard dispose([&] { DisposeHandle(fallback); });
    Handle data = setup->settings;
    if (taskNumber != kTaskMergeToComposite && (!data || !*data || GetHandleSize(data) < size)) {
        // The default goes into a copy of the setup, so describing a task never alters its stored
        // settings.
        taskSetupRec defaults = *setup;
        AutoSetupDefaultState(&defaults);
        data = fallback = defaults.settings;
    }
    // Null for the composite task when it has no settings; its branch below must not read the
    // record.
    const UInt8* record = data ? reinterpret_cast<const UInt8*>(*data) : nullptr;
    std::string text;
    switch (taskNumber) {
    case kTaskSubtraction: {
        const std::string result = stripped(3);
        text = "In the targetted image document, subtract the layer \"%1\" from the layer \"%2\" using %3 and put the "
               "result into %4";
        // An empty result name is shown as "untitled layer.sub", although DoSubtraction requires
        // the parameter when it makes a new layer.
        ReplaceFirst(text, "%4",
            record[4] ? "the original layer"
                      : "a new layer called \"" + (result.empty() ? std::string("untitled layer.sub") : result) + "\"");
        ReplaceFirst(text, "%3", record[2] ? "Darkfield subtraction" : "Brightfield subtraction");
        ReplaceFirst(text, "%2", stripped(2));
        ReplaceFirst(text, "%1", stripped(1));
        return text;
    }
    case kTaskMultipleSubtraction: {
        const std::string suffix = stripped(2);
        text = "In the targetted image document subtract the background layer with the name \"%1\" from all selected "
               "layers using %2 and put the results into %3. Append \"%4\" to each layer name.";
        // Shows the suffix that DoMultipleSubtraction falls back on when the parameter is absent.
        ReplaceFirst(text, "%4", suffix.empty() ? kDefaultSuffix : suffix);
        ReplaceFirst(text, "%3", record[4] ? "the original layers" : "new layers");
        ReplaceFirst(text, "%2", record[2] ? "Darkfield subtraction" : "Brightfield subtraction");
        ReplaceFirst(text, "%1", stripped(1));
        return text;
    }
    case kTaskMerging: {
        text = "In the targetted image document, create a new layer called \"%1\" by merging the layer \"%2\" with the "
               "layer %3, using \"%4\"";
        ReplaceFirst(text, "%4", MergeModeText(short(toolbox::LoadBE16(record + 2))));
        // Placeholder and parameter numbers do not match here: the sources are parameters 1 to 3,
        // and the new layer's name is parameter 4.
        ReplaceFirst(text, "%3",
            record[4] ? "\"" + stripped(2) + "\" and also \"" + stripped(3) + "\"" : "\"" + stripped(2) + "\"");
        ReplaceFirst(text, "%2", stripped(1));
        ReplaceFirst(text, "%1", stripped(4));
        return text;
    }
    case kTaskMultipleMerging:
        text = "In the targetted image document, create a new layer called \"%1\" by merging all selected layers using "
               "\"%2\"";
        ReplaceFirst(text, "%2", MergeModeText(short(toolbox::LoadBE16(record + 2))));
        ReplaceFirst(text, "%1", stripped(1));
        return text;
    default:
        // Only the composite task gets here, because AutoTaskDescription filters out other task
        // numbers.
        text = "In the targetted image document, merge the selected layers to a composite layer with the name \"%1\"";
        ReplaceFirst(text, "%1", stripped(1));
        return text;
    }
}
