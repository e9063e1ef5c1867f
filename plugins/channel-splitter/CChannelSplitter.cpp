/*
 * Cuts layer images down the middle and adds the two halves as separate layers to another
 * document. The menu command collects the layers and opens a dialog, while the automation task
 * does the same work from stored settings and parameters. Both routes need layerManager set first,
 * because the collecting methods read it to fill layersToSplit. CommitSplit then opens or reuses
 * lastDocument and passes each layer to CommitLayer, where SplitGWorld builds leftHalf and
 * rightHalf and their ownership goes to the new layers. Colour tables and suffixes are shared
 * state that must be in place before the commit.
 */
#include "CChannelSplitter.h"

#include "CChannelSplitterSetupDlg.h"
#include "shared/entry/PaletteFileTable.h"
#include "shared/entry/TaskTexts.h"

#include "automation/CParamList.h"
#include "automation/MAutomatorTask.h"
#include "automation/MDoCommandAutoTask.h"
#include "controls/CBetterPopupPane.h"
#include "controls/CNeoArrowButton.h"
#include "controls/CProgress.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CGWorldPreviewPane.h"
#include "foundation/CException.h"
#include "foundation/CTimeStamp.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "image/CPalEditHandler.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CApplication.h"
#include "views/CEditText.h"
#include "views/CWindow.h"

#include "shared/entry/PlugInEntry.h"

#include <algorithm>
#include <cctype>
#include <cstring>

// The module at work, set by its constructor and reset by its destructor.
CChannelSplitter* gChannelSplitter = nullptr;
// Base that is added to the module's command, dialog and text list numbers. It holds 0 until the
// constructor has run.
short gRB = 0;

namespace {

constexpr long kSplitTask = 1;
constexpr short kPlugInMenu = 8960;
constexpr UInt32 kDialogTaskID = 2;
constexpr OSType kSignature = 'ISPL';
// Offset of the byte that chooses what is split: non-zero for the current layer, zero for the
// selected ones. The four bytes before it are written as 0, 0, 0, 1.
constexpr size_t kCurrentFlag = 4;
constexpr short kCurrentRadio = 5, kSelectedRadio = 6;
constexpr short kLeftSuffixParam = 1, kRightSuffixParam = 2, kLeftTableParam = 3, kRightTableParam = 4;
// Texts of the module's lists.
constexpr short kMenuItemText = 1, kLeftDefaultText = 2, kRightDefaultText = 3, kProgressPrefixText = 5;
// These number the texts in the list of task messages, not in the list that the texts above come
// from.
constexpr short kTableNotFoundText = 1, kNoCurrentText = 3, kNoSelectedText = 4;

// Nulls the caller's handle as well, so a second call on the same table does nothing.
void DisposeTable(CTabHandle& table)
{
    if (table)
        DisposeHandle(reinterpret_cast<Handle>(table));
    table = nullptr;
}

// HandToHand puts a new handle in place of the one it is given, so the caller's table stays as it
// was and the result belongs to the caller.
CTabHandle CopyTable(CTabHandle table)
{
    Handle copy = reinterpret_cast<Handle>(table);
    FailIfOSErr(HandToHand(&copy));
    return reinterpret_cast<CTabHandle>(copy);
}

// The default record chooses the current layer. The cleared handle supplies the zero bytes, so
// just the two ones are written.
Handle NewSplitRecord()
{
    Handle record = NewHandleClear(kSplitRecordSize);
    FailIfNull(record);
    (*record)[3] = 1;
    (*record)[kCurrentFlag] = 1;
    return record;
}

// A record shorter than its size is replaced by the default one.
void EnsureRecord(Handle& record)
{
    if (record && GetHandleSize(record) >= kSplitRecordSize)
        return;
    if (record)
        DisposeHandle(record);
    // NewSplitRecord can fail. The caller must then be left with null and not with the handle just
    // disposed of.
    record = nullptr;
    record = NewSplitRecord();
}

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CChannelSplitter(plugIn);
}

CChannelSplitter::CChannelSplitter(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    // Comes first, because the texts, commands and dialogs used later are all numbered from this
    // base.
    gRB = GetResBase();
    gChannelSplitter = this;
    ForceReferences();
}

CChannelSplitter::~CChannelSplitter()
{
    // The halves and tables held here were not passed on to a layer, so they are still the
    // module's to free.
    DeleteGWorlds();
    ClearColourTables();
    if (firstRun)
        DisposeHandle(firstRun);
    // Another module may have set the global since; its pointer must survive this one's end.
    if (gChannelSplitter == this)
        gChannelSplitter = nullptr;
}

// Registers the factories of four pane classes under their class names, so that these panes can be
// made by name.
void CChannelSplitter::ForceReferences()
{
    const std::pair<const char*, TCL_CClassInfo::Factory> classes[]
        = { { "CGWorldPreviewPane", _TCLNewCGWorldPreviewPane }, { "CBetterPopupPane", _TCLNewCBetterPopupPane },
              { "CEditText", _TCLNewCEditText }, { "CNeoArrowButton", _TCLNewCNeoArrowButton } };
    for (const auto& [name, factory] : classes)
        registry.RegisterClass(CBetterString(name), factory);
}

// ---- Menus and the dialog --------------------------------------------------------------------------------------

void CChannelSplitter::MakeMenus()
{
    CPlugLoader own(this);
    Str255 text;
    CBetterString(short(gRB + kSplitterTexts), kMenuItemText).GetPStr(text);
    InstallMenuItem(kPlugInMenu, -1, text, gRB + kSplitCommand);
}

bool CChannelSplitter::IsSplittable(const CLayer* layer)
{
    // A null layer counts as not splittable, so callers may pass the result of GetTopLayer
    // unchecked.
    return layer && !layer->IsLocked() && layer->GetLayerType() != kVideoLayer;
}

void CChannelSplitter::UpdateMenus()
{
    // Starts zeroed, so layerManager becomes null and the command is not enabled here if no
    // document fills in the fifth word.
    tImageDocInfo info {};
    GetImageDocInfo(&info);
    layerManager = reinterpret_cast<CLayerManager*>(info.words[4]);
    // Either valid selections or a splittable top layer will do, since collecting falls back on
    // the top layer when no selected layer fits.
    if (layerManager
        && (AreThereValidSelections()
            || (layerManager->CountLayers() > 0 && IsSplittable(layerManager->GetTopLayer()))))
        EnableCommand(gRB + kSplitCommand);
    CAutoModule::UpdateMenus();
}

// Deleting the halves frees just those still held here. Layers already made own their images and
// are not affected.
void CChannelSplitter::DoCommand(long command)
{
    if (command == gRB + kSplitCommand)
        DoSplitLayersDialog();
    else if (command == gRB + kDeleteHalvesCommand)
        DeleteGWorlds();
}

void CChannelSplitter::DoSplitLayersDialog()
{
    tImageDocInfo info {};
    GetImageDocInfo(&info);
    layerManager = reinterpret_cast<CLayerManager*>(info.words[4]);
    if (!layerManager)
        Failure(memFullErr, 0);
    // Tables left by an earlier split would otherwise colour this one.
    ClearColourTables();
    // Collecting comes before the dialog, so the dialog does not open with nothing to split.
    if (!CollateSelectedLayers())
        Failure(gRB, 0);
    CPlugLoader own(this);
    CChannelSplitterSetupDlg dialog(gRB, gApplication);
    dialog.DoModalDialog(kSplitCommand);
}

bool CChannelSplitter::AreThereValidSelections() const
{
    if (!layerManager || layerManager->CountSelections() == 0)
        return false;
    // Two or more selections are accepted by count alone. For a single one, the layer itself is
    // looked up and must be unlocked and not video.
    if (layerManager->CountSelections() >= 2)
        return true;
    CLayer* first = layerManager->GetLayerBelow(nullptr, kCritEverySelectedLayer | kCritUnlockedOnly);
    return first && first->GetLayerType() != kVideoLayer;
}

// ---- Collecting the layers -----------------------------------------------------------------------------------

bool CChannelSplitter::GetCurrentLayer()
{
    // Cleared before the checks, so a false result leaves the list empty. A document without any
    // layer is a failure, not a false result.
    layersToSplit.clear();
    QX_ASSERT(layerManager);
    CLayer* top = layerManager->GetTopLayer();
    if (!top)
        Failure(memFullErr, 0);
    if (!IsSplittable(top))
        return false;
    layersToSplit.push_back(top);
    return true;
}

// Gathers the unlocked selected layers that are not video. The search starts from null and goes on
// from each layer found, so the list runs downwards and its first entry is the uppermost. With
// fallBack set, an empty list is filled with the top layer if that one can be split.
void CChannelSplitter::Collate(bool fallBack)
{
    layersToSplit.clear();
    QX_ASSERT(layerManager);
    const unsigned long criteria = kCritEverySelectedLayer | kCritUnlockedOnly;
    for (CLayer* layer = layerManager->GetLayerBelow(nullptr, criteria); layer;
         layer = layerManager->GetLayerBelow(layer, criteria))
        if (layer->GetLayerType() != kVideoLayer)
            layersToSplit.push_back(layer);
    if (layersToSplit.empty() && fallBack)
        GetCurrentLayer();
}

bool CChannelSplitter::CollateSelectedLayers()
{
    Collate(true);
    return !layersToSplit.empty();
}

// ---- Halves ----------------------------------------------------------------------------------------------------

Rect CChannelSplitter::GetSplitBounds(const CGWorld* source, long side) const
{
    QX_ASSERT(side == kLeftLayer || side == kRightLayer);
    Rect bounds;
    source->GetSize(&bounds);
    // The results count from 0, 0 wherever the source's own bounds start. An odd column goes to
    // the right half: a width of 5 gives columns 0 to 1 on the left and 2 to 4 on the right.
    const short width = short(bounds.right - bounds.left), height = short(bounds.bottom - bounds.top);
    if (side == kLeftLayer)
        return Rect { 0, 0, height, short(width / 2) };
    return Rect { 0, short(width / 2), height, width };
}

bool CChannelSplitter::CanChangeColourTable(const CGWorld* image) const
{
    // A null image gets type 0, which lies outside both ranges and so gives false.
    const short type = image ? image->GetQuorvexType() : 0;
    return (type >= 3 && type <= 6) || (type >= 9 && type <= 16);
}

void CChannelSplitter::DeleteGWorlds()
{
    leftHalf.reset();
    rightHalf.reset();
}

// Leaves the halves in leftHalf and rightHalf without making layers. The layer stays locked until
// the split is done.
void CChannelSplitter::SplitLayer(const CLayer* layer)
{
    QX_ASSERT(layer);
    CLayerLocker lock(layer, false);
    sourceImage = layer->GetImage();
    if (!sourceImage)
        Failure(memFullErr, 0);
    SplitGWorld(sourceImage);
}

// Replaces the halves held here with those of the given image. The outcome is both halves or,
// after a failure, neither.
void CChannelSplitter::SplitGWorld(const CGWorld* source)
{
    QX_ASSERT(source);
    // The old halves go first, so they are gone even if the new split fails.
    DeleteGWorlds();
    try {
        CGWLocker lock(source, false);
        Rect bounds;
        source->GetSize(&bounds);
        // A half must hold at least one column.
        if (bounds.right - bounds.left < 2)
            Failure(gRB + kTooNarrowError, 0);
        // A width of 1 would give the left half 0 columns, which is why the check above comes
        // before this.
        splitRect = GetSplitBounds(source, kLeftLayer);
        const Rect right = GetSplitBounds(source, kRightLayer);
        // Deep gray images need halves of their own class; the others become plain CGWorld
        // objects.
        if (dynamic_cast<const CDeepGrayGWorld*>(source)) {
            leftHalf = std::make_unique<CDeepGrayGWorld>(source, &splitRect);
            rightHalf = std::make_unique<CDeepGrayGWorld>(source, &right);
        } else {
            leftHalf = std::make_unique<CGWorld>(source, &splitRect);
            rightHalf = std::make_unique<CGWorld>(source, &right);
        }
        // Asking the left half is enough, as both halves are cut from the same source by the same
        // class. A side without a table keeps the colours it has.
        if (CanChangeColourTable(leftHalf.get())) {
            if (leftTable)
                leftHalf->SetColours(leftTable, false);
            if (rightTable)
                rightHalf->SetColours(rightTable, false);
        }
    } catch (...) {
        // An error after the first half was built must not leave it behind without its partner.
        DeleteGWorlds();
        throw;
    }
}

// ---- Making the layers -----------------------------------------------------------------------------------------

void CChannelSplitter::MakeNames(const CBetterString& name, CBetterString& left, CBetterString& right) const
{
    // A space joins name and suffix: "cells" with the suffixes "a" and "b" gives "cells a" and
    // "cells b".
    left = name;
    left += " ";
    left += leftSuffix;
    right = name;
    right += " ";
    right += rightSuffix;
}

// Looks the document up among the application's directors. The pointer may belong to a document
// closed since, so it is not followed here.
bool CChannelSplitter::IsDocumentOpen(CBenchMainDocument* document) const
{
    if (!document || !gApplication || !gApplication->GetDirectors())
        return false;
    return gApplication->GetDirectors()->Offset(reinterpret_cast<CDirector*>(document)) >= 0;
}

CBenchMainDocument* CChannelSplitter::CreateDocument()
{
    QX_ASSERT(!layersToSplit.empty());
    QX_ASSERT(layersToSplit[0]);
    auto* document = new CBenchMainDocument(true);
    try {
        document->NewFile(false);
    } catch (...) {
        // The document is still owned here when NewFile fails, and lastDocument keeps its former
        // value.
        delete document;
        throw;
    }
    lastDocument = document;
    FitDocument(document);
    return document;
}

void CChannelSplitter::FitDocument(CBenchMainDocument* document)
{
    // The first collected layer sets the size for the whole document: an image of 640 by 480 gives
    // a document of 320 by 480.
    CLayer* first = layersToSplit[0];
    // Called for its effect on the layer, before the image is asked for in the next line; its
    // result is not used.
    first->GetDeferredImage();
    CGWorld* image = first->GetImage();
    QX_ASSERT(image);
    const Rect left = GetSplitBounds(image, kLeftLayer);
    document->SetSize(short(left.right - left.left), short(left.bottom - left.top), 1);
    // Removes the layer that a new document starts with, so that it will hold just the halves.
    if (CLayerManager* manager = document->GetLayerManager()) {
        if (CLayer* initial = manager->GetTopLayer())
            manager->DeleteLayer(initial);
    }
    document->AutoFitToWindow();
}

void CChannelSplitter::CommitLayer(
    CLayerManager& destination, CLayer* source, CProgress* progress, const CBetterString& prefix)
{
    // Held to the end of the method, since the source's image, name and time stamp are all read on
    // the way.
    CLayerLocker lock(source, false);
    CBetterString name;
    source->GetLayerName(name);
    if (progress) {
        CBetterString message(prefix);
        message += " ";
        message += name;
        progress->SetMessage(message);
    }
    SplitGWorld(source->GetImage());
    // Checked before the first layer is added, so a source without a time stamp leaves the
    // destination unchanged.
    if (!source->GetTimeStamp())
        Failure(memFullErr, 0);
    // The layers are made without an image. The depths are read from the halves now, as leftHalf
    // and rightHalf are empty after the release below.
    CLayer* left = destination.AddNewLayer(kImageLayer, leftHalf->GetDepth(), nullptr, true);
    FailIfNull(left);
    CLayer* right = destination.AddNewLayer(kImageLayer, rightHalf->GetDepth(), nullptr, true);
    if (!right) {
        // Takes the left layer out again, so that no half stands alone in the document.
        destination.DeleteLayer(left);
        Failure(memFullErr, 0);
    }
    CBetterString leftName, rightName;
    MakeNames(name, leftName, rightName);
    // From here on the layers own the images, and the next SplitGWorld cannot free them.
    left->SetLayerImage(leftHalf.release());
    right->SetLayerImage(rightHalf.release());
    left->SetLayerName(leftName);
    right->SetLayerName(rightName);
    // Copies the time itself and not the pointer, so each half carries its source's time in its
    // own stamp.
    for (CLayer* made : { left, right })
        if (CTimeStamp* stamp = made->GetTimeStamp())
            *stamp = *source->GetTimeStamp();
}

// Splits the collected layers one by one into a single document. Without newDocument, the pairs
// are added to the last document made, as long as that is still open.
void CChannelSplitter::CommitSplit(CProgress* progress, bool newDocument)
{
    if (layersToSplit.empty())
        Failure(gRB, 0);
    if (newDocument || !IsDocumentOpen(lastDocument))
        CreateDocument();
    CLayerManager* destination = lastDocument ? lastDocument->GetLayerManager() : nullptr;
    if (!destination)
        Failure(memFullErr, 0);
    CBetterString prefix;
    {
        // The block ends the loader's life before the layers are split; it is needed just for
        // reading the text.
        CPlugLoader own(this);
        try {
            prefix = CBetterString(short(gRB + kSplitterTexts), kProgressPrefixText);
        } catch (const CException&) {
            // Without its text the progress shows the layer's name alone.
        }
    }
    const long count = long(layersToSplit.size());
    for (long i = 0; i < count; ++i) {
        CommitLayer(*destination, layersToSplit[size_t(i)], progress, prefix);
        // Tells the share done before this layer: four layers give 0, 25, 50 and 75, and Complete
        // does the rest. A cancel ends the loop as a failure, and the pairs already added are not
        // taken back here.
        if (progress && !progress->Update(100 * i / count))
            Failure(userCanceledErr, 0);
    }
    if (progress)
        progress->Complete();
}

void CChannelSplitter::SplitSelectedLayers(CProgress* progress, bool newDocument)
{
    // Collects again without falling back on the top layer, so an empty result makes CommitSplit
    // fail.
    Collate(false);
    CommitSplit(progress, newDocument);
}

void CChannelSplitter::SplitPreviewLayer(CLayer* layer, CProgress* progress, bool newDocument)
{
    // Replaces whatever was collected with this one layer.
    layersToSplit.assign(1, layer);
    CommitSplit(progress, newDocument);
}

void CChannelSplitter::SelectNewDocument()
{
    // The user may have closed the document meanwhile, so it is looked up before its window is
    // asked for.
    if (lastDocument && IsDocumentOpen(lastDocument))
        if (CWindow* window = lastDocument->GetWindow())
            window->Select();
}

// ---- Colour tables and suffixes --------------------------------------------------------------------------------

void CChannelSplitter::ClearColourTables()
{
    DisposeTable(leftTable);
    DisposeTable(rightTable);
}

void CChannelSplitter::SetColourTable(CTabHandle table, long side)
{
    QX_ASSERT(table);
    // The copy is made before the old table goes. If copying fails the old one stays, and the
    // caller keeps ownership of the table passed in.
    CTabHandle copy = CopyTable(table);
    CTabHandle& slot = side == kLeftLayer ? leftTable : rightTable;
    DisposeTable(slot);
    slot = copy;
}

void CChannelSplitter::SetSuffixes(const CBetterString& left, const CBetterString& right)
{
    leftSuffix = left;
    rightSuffix = right;
}

CBetterString CChannelSplitter::GetDefaultSuffix(long index) const
{
    // ModuleText takes a module that is not const, hence the cast.
    return CBetterString(
        ModuleText(const_cast<CChannelSplitter*>(this), short(gRB + kSplitterTexts), short(index)).c_str());
}

// Returns false just for a name that no table answers to. A missing variable, an empty name and
// "default" in any case count as success and leave the side's table as it is.
bool CChannelSplitter::ApplyColourTable(long side, CVariable* variable)
{
    Str255 given = { 0 };
    if (variable)
        variable->GetAsStr255(given);
    // The first byte of the Pascal string is its length. The buffer starts with 0 there, so a
    // missing variable gives an empty name.
    const std::string name = LowerCase(std::string(reinterpret_cast<const char*>(given + 1), given[0]));
    if (name.empty() || name == "default")
        return true;
    CTabHandle table = TaskColourTable(name);
    if (!table)
        return false;
    SetColourTable(table, side);
    // SetColourTable has kept its own copy, so the table fetched here must be freed.
    DisposeCTable(table);
    return true;
}

// ---- Task 1 ----------------------------------------------------------------------------------------------------

void CChannelSplitter::AutoSetupDefaultState(taskSetupRec* setup)
{
    if (!setup || setup->header[0] != kSplitTask)
        return;
    setup->settings = NewSplitRecord();
    // Mode 1 stands for the current layer and mode 2 for the selected ones.
    mode = 1;
}

void CChannelSplitter::AutoEnterSetupPanel(taskSetupRec* setup)
{
    if (!setup || setup->header[0] != kSplitTask)
        return;
    // Settings that are missing or too short become the default record, so reading the flag below
    // stays within the handle.
    EnsureRecord(setup->settings);
    const bool current = (*setup->settings)[kCurrentFlag] != 0;
    if (ControlRef radio = SetupPanelControl(setup, kCurrentRadio))
        SetControlValue(radio, current);
    if (ControlRef radio = SetupPanelControl(setup, kSelectedRadio))
        SetControlValue(radio, !current);
    mode = current ? 1 : 2;
}

void CChannelSplitter::AutoAcceptSetupPanel(taskSetupRec* setup)
{
    if (!setup || setup->header[0] != kSplitTask)
        return;
    QX_ASSERT(setup->settings);
    EnsureRecord(setup->settings);
    if (ControlRef radio = SetupPanelControl(setup, kCurrentRadio))
        (*setup->settings)[kCurrentFlag] = char(GetControlValue(radio) != 0);
    ControlRef selected = SetupPanelControl(setup, kSelectedRadio);
    // A panel without this button counts as the current layer, as in the default record.
    mode = selected && GetControlValue(selected) ? 2 : 1;
    (*setup->settings)[0] = 0;
    (*setup->settings)[1] = 0;
    (*setup->settings)[2] = 0;
    (*setup->settings)[3] = 1;
}

void CChannelSplitter::AutoTaskDescription(taskSetupRec* setup)
{
    if (!setup || setup->header[0] != kSplitTask || !setup->description)
        return;
    std::string text
        = "The left layer suffix is \"%1\" and the right layer suffix is \"%2\". Apply the left layer color "
          "table \"%3\" and the right layer color table \"%4\".";
    ReplaceFirst(text, "%1", ParameterText(setup->params, kLeftSuffixParam, ""));
    ReplaceFirst(text, "%2", ParameterText(setup->params, kRightSuffixParam, ""));
    ReplaceFirst(text, "%3", ParameterText(setup->params, kLeftTableParam, ""));
    ReplaceFirst(text, "%4", ParameterText(setup->params, kRightTableParam, ""));
    // Missing or short settings are described as the current layer, which is what the default
    // record would choose. The settings themselves are not changed here.
    const bool current = !setup->settings || GetHandleSize(setup->settings) < kSplitRecordSize
        || (*setup->settings)[kCurrentFlag] != 0;
    text += current ? " Split current layer." : " Split selected layers.";
    *setup->description = CBetterString(text.c_str());
}

void CChannelSplitter::AutoPrepareFunction(taskExecuteRec* task)
{
    if (!task || task->taskNumber != kSplitTask)
        return;
    EnsureRecord(task->settings);
    // A flag left from an earlier preparation is reused and set to 1 again. It tells
    // AutoDoFunction to open a new document the first time it splits.
    if (!firstRun)
        firstRun = NewHandle(1);
    FailIfNull(firstRun);
    (*firstRun)[0] = 1;
}

void CChannelSplitter::AutoCleanUpFunction(taskExecuteRec* task)
{
    if (!task || task->taskNumber != kSplitTask || !firstRun)
        return;
    // Until the next preparation there is no flag, and AutoDoFunction fails when it gets as far as
    // needing one.
    DisposeHandle(firstRun);
    firstRun = nullptr;
}

CBenchMainDocument* CChannelSplitter::GetTargetDoc(taskExecuteRec* task)
{
    return MAutomatorTask::GetTargetDoc(task->callback, task->callbackReference);
}

// A table that cannot be found is reported with its side, and the task goes on; that half then
// keeps its own colours.
void CChannelSplitter::AutoApplyColourTables(taskExecuteRec* task)
{
    const std::pair<long, short> sides[] = { { kLeftLayer, kLeftTableParam }, { kRightLayer, kRightTableParam } };
    for (const auto& [side, param] : sides) {
        if (ApplyColourTable(side, task->params ? task->params->ExtractVariable(param) : nullptr))
            continue;
        std::string text = ModuleText(this, short(gRB + kSplitterTaskMessages), kTableNotFoundText);
        ReplaceFirst(text, "%1", side == kLeftLayer ? "left" : "right");
        SendTaskText(task, kTaskCallbackShowText, text);
    }
}

void CChannelSplitter::GetAutoSuffixes(taskExecuteRec* task)
{
    auto suffix = [&](short param, long fallback) {
        CVariable* variable = task->params ? task->params->ExtractVariable(param) : nullptr;
        // A missing parameter gives the default suffix, while one that is present but empty gives
        // an empty suffix.
        if (!variable)
            return GetDefaultSuffix(fallback);
        Str255 text;
        variable->GetAsStr255(text);
        return CBetterString(text);
    };
    leftSuffix = suffix(kLeftSuffixParam, kLeftDefaultText);
    rightSuffix = suffix(kRightSuffixParam, kRightDefaultText);
}

void CChannelSplitter::DoAutoTaskCommon(taskExecuteRec* task)
{
    // Must come first: a name of "default" or one not found leaves the table slot untouched, so a
    // table from the run before would still apply.
    ClearColourTables();
    AutoApplyColourTables(task);
    GetAutoSuffixes(task);
}

void CChannelSplitter::AutoDoFunction(taskExecuteRec* task)
{
    if (!task || task->taskNumber != kSplitTask)
        return;
    EnsureRecord(task->settings);
    CBenchMainDocument* document = GetTargetDoc(task);
    if (!document)
        return;
    CLayerManager* saved = layerManager;
    layerManager = document->GetLayerManager();
    // The task works on its target document, which need not be the one the menu command last saw.
    // The guard puts the former manager back on each way out, failures included.
    ScopeGuard restore([&] { layerManager = saved; });
    if (!layerManager)
        Failure(memFullErr, 0);
    mode = (*task->settings)[kCurrentFlag] ? 1 : 2;
    DoAutoTaskCommon(task);
    const bool found = mode == 1 ? GetCurrentLayer() : CollateSelectedLayers();
    // Having nothing to split is told as a text and does not fail the task. The first-run flag is
    // still untouched, so the next run that finds a layer opens the new document.
    if (!found || layersToSplit.empty()) {
        SendTaskText(task, kTaskCallbackShowText,
            ModuleText(this, short(gRB + kSplitterTaskMessages), mode == 1 ? kNoCurrentText : kNoSelectedText));
        return;
    }
    if (!firstRun)
        Failure(memFullErr, 0);
    // Three runs after one preparation fill one document: the first finds 1 and opens it, the
    // other two find 0 and add to it while it is open. The flag is cleared before splitting, so it
    // stays 0 even if the split fails.
    const bool first = (*firstRun)[0] != 0;
    (*firstRun)[0] = 0;
    if (mode == 2)
        SplitSelectedLayers(nullptr, first);
    else
        CommitSplit(nullptr, first);
    SelectNewDocument();
}

short CChannelSplitter::DispatchPlugMessage(short message, void* data)
{
    // Only the registration of tasks is handled here; other messages go to the base class.
    if (message != kAutoMsgRegisterTasks)
        return CAutoModule::DispatchPlugMessage(message, data);
    const CBetterString name(ModuleText(this, short(gRB + kSplitterTaskNames), 2).c_str());
    // Registers the menu command as task 2. The Auto methods above answer to task 1 and ignore
    // other numbers.
    RegisterDialogCommandTask(this, name, kDialogTaskID, kSignature, gRB + kSplitCommand, gRB);
    return noErr;
}
