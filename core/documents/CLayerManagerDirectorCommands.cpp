// The layer palette director's layer commands: new layers, clone, delete, merge, split, average, composite,
// change of type and transparency, lock, background subtraction, moving layers between documents and the
// selection commands.

#include "controls/CProgress.h"
#include "controls/ProgressDialog.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CCreateLayerTask.h"
#include "documents/CImageDocumentMaker.h"
#include "documents/CLMSelectionDirector.h"
#include "documents/CLayerManagerDirector.h"
#include "documents/CLayerManagerPane.h"
#include "documents/CLayerPanorama.h"
#include "documents/FlagScope.h"
#include "documents/LayerSelectInfo.h"
#include "documents/MLayerOperations.h"
#include "foundation/CException.h"
#include "foundation/CPtrArray.h"
#include "foundation/CTimeStamp.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "views/BusyCursors.h"
#include "views/CApplication.h"
#include "views/CWindow.h"
#include "views/DrawingUtilities.h"
#include "views/QXModalDialog.h"

#include <functional>

namespace {

// All but kUndoNameIndex pick entries of the kStrings list. kUndoNameIndex goes to
// CCreateLayerTask as it is, so its sharing the value 8 with kDeleteObject does not mean that both
// name the same text.
enum : short {
    kNewLayerName = 4,
    kUndoNameIndex = 8,
    kDeleteObject = 8,
    kMoveObject = 9,
    kCloneSuffix = 14,
    kMarkerLayerName = 15,
    kType14LayerName = 16,
    kCompositeName = 17,
    kDeleteVerb = 21,
    kMoveVerb = 22,
    kCloneMessage = 23
};
enum : short { kDeleteTitle = 5, kDeleteMessage = 6, kChangeTitle = 2, kChangeMessage = 3, kTransparencyMessage = 2 };
// Channel k, from 1 to 3, takes colour table 199 + k and layer type 3 + k: the second channel uses
// table 201 and type 5.
enum : short { kFirstChannelTable = 200, kChannelCount = 3, kFirstChannelType = 4 };
enum : short { kType14 = 14, kBackgroundLayer = 16, kDivisorLayer = 17 };
enum : long { kCloneDelay = 120, kLongDelay = 180 };
// What a selection command does with a layer.
enum : short { kLeave = -1, kDeselect = 0, kSelect = 1 };
// The selected locked layers; the layers of types 2 and 4 to 10; the selected layers but video layers.
enum : unsigned long {
    kSelectedLockedCriteria = 0xC0003FFF,
    kDeepestTypesCriteria = 0x1FE,
    kSelectedButVideoCriteria = 0x800037FF
};

CBetterString IndText(short list, short index)
{
    Str255 text;
    GetIndString(text, list, index);
    return CBetterString(text);
}

// Fills the ^0 placeholder of the next alert, so it must run just before the QXAlert that shows
// the number.
void ParamNumber(long value)
{
    Str255 text;
    NumToString(value, text);
    ParamText(text, nullptr, nullptr, nullptr);
}

bool IsBackgroundType(short type)
{
    return type == kBackgroundLayer || type == kDivisorLayer;
}

// Takes the progress dialog down, whatever way the scope is left.
class ProgressDialogScope {
public:
    ProgressDialogScope(long maximum, ConstStr255Param message, long delay)
    {
        // If the dialog cannot be put up, the constructor throws and the destructor does not run,
        // so no dialog is taken down that never came up. The message and the delay need the
        // reference set here.
        FailIfOSErr(PutUpProgressDialog(&reference, maximum, message, kProgressStopButton));
        ProgressMessage(reference, message);
        SetProgressDelay(reference, delay);
    }
    ~ProgressDialogScope() { TakeDownProgressDialog(reference); }
    ProgressDialogScope(const ProgressDialogScope&) = delete;
    ProgressDialogScope& operator=(const ProgressDialogScope&) = delete;
    // -128 when the user stopped.
    void Update(long value)
    {
        // Stopping is raised as a failure so that the scopes in between unwind; StoppableCommand
        // then swallows it.
        if (!ProgressUpdate(reference, value))
            Failure(userCanceledErr, 0);
    }

private:
    long reference = 0;
};

// Ends a command silently when the user stopped it; any other failure goes on.
template <class Body> void StoppableCommand(Body body)
{
    // By the time a failure is caught here, the body's locals are already destroyed: the dialog is
    // down and the pane has its list again. Nothing is rolled back, so layers added before the
    // stop stay in the document.
    try {
        body();
    } catch (const CException& failure) {
        if (failure.error != userCanceledErr)
            throw;
    }
}

} // namespace

// Empties the pane (and, when asked, silences the layer manager) for the length of a command that adds or
// removes many layers; gives the pane its list back, whatever way the command ends.
class CLayerManagerDirector::Detached {
public:
    Detached(CLayerManagerDirector* director, CLayerManager* manager, bool silence)
        : itsDirector(director)
        , itsManager(manager)
        , wasBroadcasting(manager->IsBroadcasting())
        , silenced(silence)
    {
        if (silenced)
            itsManager->SetBroadcasting(false);
        // From here until the destructor the pane holds no list, so layers can be added, removed
        // and deleted without the pane reaching them through it.
        itsDirector->itsPane->SetArray(nullptr, nullptr);
    }
    ~Detached()
    {
        // The old broadcasting state is put back, not simply switched on, so a manager that was
        // already silent stays silent. Changes made in between were not announced; a caller that
        // needs them known must broadcast after this scope, as DeleteSelectedLayers does.
        if (silenced)
            itsManager->SetBroadcasting(wasBroadcasting);
        // An exception leaving a destructor would end the program, and this one may run while
        // another failure is unwinding.
        try {
            itsDirector->itsPane->SetArray(itsManager->GetLayerList(), itsManager);
        } catch (...) {
            // The pane shows the list again at the next activation of the document.
        }
    }
    Detached(const Detached&) = delete;
    Detached& operator=(const Detached&) = delete;

private:
    CLayerManagerDirector* itsDirector;
    CLayerManager* itsManager;
    Boolean wasBroadcasting;
    bool silenced;
};

// The result is a snapshot of pointers the caller does not own. Commands loop over it rather than
// over the manager, so that adding or removing layers does not shift positions under the loop and
// new layers are not picked up as sources. Without a layer manager it is empty, where
// RequireLayerManager would fail.
std::vector<CLayer*> CLayerManagerDirector::SelectedLayers(short excluded, bool fromBottom) const
{
    std::vector<CLayer*> layers;
    CLayerManager* manager = GetLayerManager();
    if (!manager)
        return layers;
    long count = manager->CountLayers();
    for (long n = 1; n <= count; ++n) {
        // Layers are numbered from 1 at the top. From the bottom, with 5 layers, n = 1 gives layer
        // 5 and n = 5 gives layer 1.
        CLayer* layer = manager->GetNthLayer(fromBottom ? count + 1 - n : n);
        if (layer && layer->IsSelected() && (excluded == 0 || layer->GetLayerType() != excluded))
            layers.push_back(layer);
    }
    return layers;
}

// ---- New layers ------------------------------------------------------------------------------------------

std::unique_ptr<CCreateLayerTask> CLayerManagerDirector::MakeLayerTask(short layerType, short depth, short nameIndex)
{
    CLayerManager* manager = RequireLayerManager();
    CBetterString name = IndText(kStrings, nameIndex);
    name += manager->GetNextLayerID();
    Str255 text;
    name.GetPStr(text);
    auto task = std::make_unique<CCreateLayerTask>(kUndoNameIndex, layerType, depth, manager, text);
    // The layer is made at once, so the caller can fill it through GetLayer while still holding
    // the task. Until CommitLayerTask the document knows nothing of the task, and the caller can
    // still undo it.
    task->Do();
    return task;
}

CLayer* CLayerManagerDirector::CommitLayerTask(std::unique_ptr<CCreateLayerTask> task)
{
    CLayerManager* manager = RequireLayerManager();
    // Fetched before the task is released below, after which the pointer is empty.
    CLayer* layer = task->GetLayer();
    // The task becomes the document's undoable action only once its layer is complete.
    if (CBenchMainDocument* document = CBenchMainDocument::Of(manager))
        document->Notify(task.release());
    manager->SelectLayerAndRefresh(layer);
    return layer;
}

void CLayerManagerDirector::CreateNewLayer(short layerType)
{
    short index = layerType == kMarkerLayer ? kMarkerLayerName
        : layerType == kType14              ? kType14LayerName
                                            : kNewLayerName;
    CommitLayerTask(MakeLayerTask(layerType, 0, index));
}

CLayer* CLayerManagerDirector::CreateLayer(short depth)
{
    // A depth of 1 gives a marker layer and any other depth an image layer; merging and averaging
    // follow the same rule.
    return CommitLayerTask(MakeLayerTask(depth == 1 ? kMarkerLayer : kImageLayer, depth, kNewLayerName));
}

short CLayerManagerDirector::BestDepth()
{
    CLayerManager* manager = RequireLayerManager();
    // The first count covers the whole document, not just the selection: one such layer forces 32
    // even when it is unselected and every selected layer is 8 bits deep.
    return manager->CountLayers(kDeepestTypesCriteria) > 0 ? short(32)
                                                           : manager->FindLeastCommonDepth(kSelectedButVideoCriteria);
}

CLayer* CLayerManagerDirector::CreateBestLayer()
{
    return CreateLayer(BestDepth());
}

// ---- Clone and delete ------------------------------------------------------------------------------------

void CLayerManagerDirector::CloneSelectedLayers()
{
    CLayerManager* manager = RequireLayerManager();
    std::vector<CLayer*> sources = SelectedLayers();
    long count = long(sources.size());
    if (count < 1)
        return;
    // A single clone is made without asking; only several need a confirmation.
    if (count > 1) {
        ParamNumber(count);
        if (QXAlert(kCloneAlert) != 1)
            return;
    }
    StoppableCommand([&] {
        Str255 message;
        GetIndString(message, kStrings, kCloneMessage);
        ProgressDialogScope progress(count, message, kCloneDelay);
        CLayer* copy = nullptr;
        {
            // This block ends before the copy is selected below, because the pane must have its
            // list back, and the manager its broadcasting, by then.
            Detached detached(this, manager, true);
            long done = 0;
            for (CLayer* source : sources) {
                // A clone of a video layer is an ordinary image layer; other types are kept.
                short type = source->GetLayerType() == kVideoLayer ? short(kImageLayer) : source->GetLayerType();
                short depth = source->GetLayerDepth();
                // Deep greyscale is passed on as a flag within the depth value, since the depth
                // alone would not tell it from colour of the same depth.
                if (source->IsDeepGreyscaleLayer())
                    depth = short(depth | kGreyDepthFlag);
                CBetterString name;
                source->GetLayerName(name);
                name += IndText(kStrings, kCloneSuffix);
                Str255 text;
                name.GetPStr(text);
                copy = manager->AddNewLayer(type, depth, text, false);
                FailIfNull(copy);
                // The table handle is this code's to dispose of. The disposer frees it even when
                // SetColours fails.
                if (CTabHandle colours = source->GetLayerColourTable()) {
                    struct Disposer {
                        CTabHandle h;
                        ~Disposer() { DisposeHandle(reinterpret_cast<Handle>(h)); }
                    } disposer { colours };
                    copy->GetImage()->SetColours(colours, false);
                }
                copy->CopyFrom(source);
                *copy->GetTimeStamp() = *source->GetTimeStamp();
                // Called only once the clone is complete, so stopping leaves whole clones and
                // never a half-copied one.
                progress.Update(++done);
            }
        }
        // Only a lone clone becomes the current layer; after cloning several, none of them is made
        // current.
        if (count == 1 && copy)
            manager->SelectLayerAndRefresh(copy);
    });
}

Boolean CLayerManagerDirector::AskAboutLocked(short verbIndex, short objectIndex)
{
    CLayerManager* manager = RequireLayerManager();
    long selected = manager->CountSelections();
    long locked = manager->CountLayers(kSelectedLockedCriteria);
    // With 5 layers selected, 5 locked gives the all-locked alert, 2 locked the some-locked alert
    // and none locked the plain one. An empty selection would count as all locked (0 of 0), so
    // DeleteSelectedLayers tests for it first.
    short alert = locked == selected ? kDeleteAllLockedAlert : locked > 0 ? kDeleteSomeLockedAlert : kDeleteAlert;
    // A move asks only about locked layers, while a delete always asks.
    if (verbIndex == kMoveVerb && locked == 0)
        return true;
    GetIndParamText(kStrings, verbIndex, objectIndex, 0, 0);
    // When every selected layer is locked the answer is false whatever button is pressed, as there
    // is nothing to act on.
    return QXAlert(alert) == 1 && locked < selected;
}

void CLayerManagerDirector::DeleteSelectedLayers()
{
    CLayerManager* manager = RequireLayerManager();
    std::vector<CLayer*> doomed = SelectedLayers();
    if (doomed.empty() || !AskAboutLocked(kDeleteVerb, kDeleteObject))
        return;
    SetWatchCursor();
    {
        Detached detached(this, manager, true);
        FlagScope movingScope(moving);
        CProgress progress(long(doomed.size()), kProgressStrings, kDeleteTitle, kProgressStopButton, kLongDelay);
        progress.SetIndMessage(kProgressStrings, kDeleteMessage);
        long deleted = 0;
        for (CLayer* layer : doomed) {
            // Locked layers are passed over here, since the user may have agreed to go on with
            // only some of the selection locked.
            if (layer->IsLocked())
                continue;
            // Stopping breaks out of the loop rather than throwing, so the broadcasts below still
            // run for the layers already deleted.
            if (!progress.Update(deleted))
                break;
            // The layer leaves the manager before it is destroyed; otherwise the manager's list
            // would hold a dangling pointer.
            manager->RemoveLayer(layer, true);
            delete layer;
            ++deleted;
        }
    }
    // Sent after the block has closed, because the manager was silent during the deletions.
    // Listeners thus get one notice for the whole batch.
    manager->BroadcastChange(kLayerListChanged, nullptr);
    // The list may now be empty; then there is no top layer and no current layer is announced.
    if (CLayer* top = manager->GetTopLayer())
        manager->BroadcastChange(kLayerSelectedAsCurrent, top);
    if (CImageView* panorama = manager->GetPanorama())
        panorama->Refresh();
}

// ---- Merge, split, average, composite --------------------------------------------------------------------

void CLayerManagerDirector::MergeSelectedLayers(short mode)
{
    std::vector<CLayer*> sources = SelectedLayers(kVideoLayer);
    SetBeachBallCursor();
    short depth = BestDepth();
    // CreateBestLayer would commit the layer straight away. Here the task is kept in hand, so that
    // a failed merge can still be undone before the document hears of it.
    std::unique_ptr<CCreateLayerTask> task
        = MakeLayerTask(depth == 1 ? kMarkerLayer : kImageLayer, depth, kNewLayerName);
    FailIfNull(task->GetLayer());
    if (short result = MLayerOperations::Get().Merge(task->GetLayer(), sources, mode)) {
        // A failed merge leaves no empty layer behind.
        task->Undo();
        Failure(result, 0);
    }
    CommitLayerTask(std::move(task));
}

void CLayerManagerDirector::SplitSelectedLayers()
{
    CLayerManager* manager = RequireLayerManager();
    std::vector<CLayer*> sources = SelectedLayers();
    // Three new layers for each selected one: 4 selected give 12, the number shown in the alert
    // and the length of the progress.
    long maximum = kChannelCount * long(sources.size());
    if (sources.empty())
        return;
    ParamNumber(maximum);
    if (QXAlert(kSplitAlert) != 1)
        return;
    SetBeachBallCursor();
    StoppableCommand([&] {
        Str255 message;
        CBetterString("Splitting Images...").GetPStr(message);
        ProgressDialogScope progress(maximum, message, kCloneDelay);
        Detached detached(this, manager, true);
        // Marks the document changed however the split ends, since the channels added before a
        // stop or a failure remain in it.
        struct Changed {
            CBenchMainDocument* document;
            ~Changed()
            {
                if (document)
                    document->SetChanged(true);
            }
        } changed { CBenchMainDocument::Of(manager) };
        long step = 0;
        for (CLayer* source : sources) {
            short type = source->GetLayerType();
            if (type == kVideoLayer || type == kMarkerLayer || type == kType14) {
                // A skipped layer still uses up its three steps, because the maximum was reckoned
                // from the whole selection.
                step += kChannelCount;
                continue;
            }
            // The source is shown as one channel at a time while the channel is taken; its own type comes back
            // whatever way the split ends.
            struct TypeRestorer {
                CLayer* layer;
                short type;
                ~TypeRestorer()
                {
                    try {
                        layer->SetLayerType(type);
                    } catch (...) {
                        // Only a locked layer refuses, and a locked layer's type was never changed.
                    }
                }
            } restorer { source, type };
            CBetterString baseName;
            source->GetLayerName(baseName);
            for (short k = 1; k <= kChannelCount; ++k) {
                // The type must be set before RenderFrom, which then takes the source as this
                // single channel rather than in its full colours.
                source->SetLayerType(short(kFirstChannelType + k - 1));
                CBetterString name = baseName;
                name += IndText(kChannelStrings, k);
                Str255 text;
                name.GetPStr(text);
                CLayer* channel = manager->AddNewLayer(kImageLayer, 8, text, false);
                FailIfNull(channel);
                // GetCTable gives null when there is no such table, hence the test in the
                // disposer.
                CTabHandle table = GetCTable(short(kFirstChannelTable + k - 1));
                struct Disposer {
                    CTabHandle h;
                    ~Disposer()
                    {
                        if (h)
                            DisposeCTable(h);
                    }
                } disposer { table };
                channel->SetLayerDepth(8, table, false, false);
                channel->RenderFrom(source);
                *channel->GetTimeStamp() = *source->GetTimeStamp();
                progress.Update(++step);
            }
        }
    });
}

void CLayerManagerDirector::AverageSelectedLayers()
{
    // Called only for its failure when there is no layer manager, before the averaging work
    // starts.
    RequireLayerManager();
    std::vector<CLayer*> layers = SelectedLayers(kVideoLayer);
    std::unique_ptr<CLayer> average(MLayerOperations::Get().Average(layers));
    FailIfNull(average.get());
    // The average stays owned by this method and is destroyed when it returns; AddAveragedLayer
    // takes only its image.
    AddAveragedLayer(average.get());
}

void CLayerManagerDirector::AddAveragedLayer(CLayer* average)
{
    short depth = average->GetLayerDepth();
    std::unique_ptr<CCreateLayerTask> task
        = MakeLayerTask(depth == 1 ? kMarkerLayer : kImageLayer, depth, kNewLayerName);
    CLayer* layer = task->GetLayer();
    // The new layer takes the average's image, which the average then no longer holds.
    CGWorld* image = average->GetImage();
    // The two images are swapped rather than one being copied or shared: each layer ends up with
    // exactly one image, and the average goes away with the one the new layer started with, not
    // with the one now in use.
    CGWorld* old = layer->GetImage();
    layer->SetLayerImage(image);
    average->SetLayerImage(old);
    CommitLayerTask(std::move(task));
}

void CLayerManagerDirector::CompositeSelectedLayers()
{
    CLayerManager* manager = RequireLayerManager();
    // Listed from the bottom, so that higher layers are drawn later and lie on top. The list must
    // be taken before CreateLayer, which makes the new layer current and could otherwise bring the
    // composite in among its own sources.
    std::vector<CLayer*> sources = SelectedLayers(0, true);
    SetBeachBallCursor();
    CLayer* composite = CreateLayer(32);
    FailIfNull(composite);
    composite->SetLayerName(IndText(kStrings, kCompositeName));
    Rect bounds;
    composite->GetLayerBounds(&bounds);
    {
        CLayerLocker writing(composite, true);
        ForeColor(blackColor);
        // Black is the ground that shows wherever no source draws. The painting goes into the
        // composite while the locker above holds it for writing.
        PaintRect(&bounds);
        for (CLayer* source : sources) {
            Rect from;
            source->GetLayerBounds(&from);
            CLayerLocker reading(source, false);
            // The whole of the source is rendered to the whole of the composite, so a source with
            // other bounds is fitted to them.
            source->Render(&from, &bounds);
        }
    }
    if (!sources.empty()) {
        // Thousands of stamps of a long series overflow a 64-bit sum.
        __int128 sum = 0;
        for (CLayer* source : sources) {
            SInt64 stamp = 0;
            source->GetTimeStamp()->GetMicroseconds(&stamp);
            sum += stamp;
        }
        // The composite gets the mean time of its sources, with the fraction dropped: stamps of 10
        // and 15 give 12. The test for an empty selection above keeps this from dividing by zero.
        composite->GetTimeStamp()->SetMicroseconds(SInt64(sum / __int128(sources.size())));
    }
    manager->SelectLayerAndRefresh(composite);
}

// ---- Type, transparency, lock ----------------------------------------------------------------------------

void CLayerManagerDirector::ChangeEachSelectedLayer(short messageIndex, const std::function<void(CLayer*)>& change)
{
    CLayerManager* manager = RequireLayerManager();
    std::vector<CLayer*> layers = SelectedLayers();
    CProgress progress(long(layers.size()), kProgressStrings, kChangeTitle, kProgressStopButton, kLongDelay);
    progress.SetIndMessage(kProgressStrings, messageIndex);
    SetWatchCursor();
    long done = 0;
    for (CLayer* layer : layers) {
        // The failure is caught for each layer separately, so one that refuses does not keep the
        // rest from being changed.
        try {
            change(layer);
            if (layer->IsTopLayer() && manager->GetPanorama())
                manager->GetPanorama()->Refresh();
        } catch (const CException&) {
            // A layer that refuses the change (a locked one) is left as it is, without a word.
        }
        // Layers that refused count as done too. Stopping keeps the changes made so far and goes
        // on to the notice below.
        if (!progress.Update(++done))
            break;
    }
    if (CBenchMainDocument* document = CBenchMainDocument::Of(manager)) {
        // A null task tells the document of a change with nothing to undo. This is sent even when
        // the user stopped part way.
        document->Notify(nullptr);
        document->SetChanged(true);
    }
}

void CLayerManagerDirector::DoChangeType(long command)
{
    short type = TypeOfCommand(command);
    // Button 2 refuses the change. The failure ends the command before any layer is touched.
    if (type == kMarkerLayer && QXAlert(kMarkerTypeAlert) == 2)
        Failure(1, 0);
    ChangeEachSelectedLayer(kChangeMessage, [type](CLayer* layer) { layer->SetLayerType(type); });
}

// Gives 0 when no selected layer is transparent, 1 when some are and 2 when all are: 3 of 5 gives
// 1. An empty selection gives 0.
short CLayerManagerDirector::CountTransBackgroundLayers()
{
    std::vector<CLayer*> layers = SelectedLayers();
    long transparent = 0;
    for (CLayer* layer : layers)
        transparent += layer->IsTransparent() ? 1 : 0;
    if (transparent == 0)
        return 0;
    return transparent == long(layers.size()) ? 2 : 1;
}

void CLayerManagerDirector::DoChangeTransBackground()
{
    // Decided once for the whole selection: a mixed selection becomes transparent throughout, and
    // only one that is already all transparent is turned back.
    Boolean transparent = CountTransBackgroundLayers() < 2;
    ChangeEachSelectedLayer(
        kTransparencyMessage, [transparent](CLayer* layer) { layer->SetLayerTransparency(transparent); });
    itsPane->Refresh();
}

void CLayerManagerDirector::LockSelections(Boolean lock)
{
    for (CLayer* layer : SelectedLayers(kVideoLayer)) {
        if (lock)
            layer->Lock();
        else
            layer->Unlock();
    }
    itsPane->Refresh();
}

// ---- Background subtraction and side by side -------------------------------------------------------------

long CLayerManagerDirector::CountBackgroundLayers()
{
    CLayerManager* manager = GetLayerManager();
    if (!manager)
        return 0;
    long count = 0;
    for (long n = 1; n <= manager->CountLayers(); ++n)
        count += IsBackgroundType(manager->GetNthLayer(n)->GetLayerType()) ? 1 : 0;
    return count;
}

CLayer* CLayerManagerDirector::SetUpBackgroundLayer()
{
    CLayerManager* manager = GetLayerManager();
    if (!manager)
        return nullptr;
    for (long n = 1; n <= manager->CountLayers(); ++n) {
        CLayer* layer = manager->GetNthLayer(n);
        if (IsBackgroundType(layer->GetLayerType())) {
            // The first background layer from the top is handed to the pane, and the search ends
            // there; others further down are ignored.
            itsPane->SetCellLayer(layer);
            return layer;
        }
    }
    return nullptr;
}

void CLayerManagerDirector::SubtractBackgroundFromSelectedLayers()
{
    CLayerManager* manager = GetLayerManager();
    long backgrounds = CountBackgroundLayers();
    // Without a layer manager the count above is 0, so each unmet need ends the command quietly
    // instead of failing.
    if (!manager || manager->CountSelections() < 1 || backgrounds < 1)
        return;
    // Only the topmost background layer will be used, so the user is asked first when there are
    // several.
    if (backgrounds > 1) {
        FlagScope busyScope(busy);
        if (QXAlert(kBackgroundsAlert) != 1)
            return;
    }
    // Must come before the subtraction, which is run by the pane and works with the layer given to
    // it here.
    SetUpBackgroundLayer();
    itsPane->DoBackgroundSubtraction(0);
}

void CLayerManagerDirector::DoSideBySideImages()
{
    CBenchMainDocument* document = GetDocument();
    FailIfNull(document);
    MLayerOperations::Get().SideBySideImages(document);
}

// ---- Moving and copying layers ---------------------------------------------------------------------------

void CLayerManagerDirector::MoveSelectedLayersToExistingDocument(CBenchMainDocument* document, Boolean copy)
{
    if (!document)
        return;
    CLayerManager* manager = RequireLayerManager();
    // A refusal is raised as a failure, not returned, so that it also ends
    // MoveSelectedLayersToNewDocument when that is the caller. Copying leaves the sources in place
    // and needs no question about locked ones.
    if (!copy && !AskAboutLocked(kMoveVerb, kMoveObject))
        Failure(1, 0);
    CLayerManager* target = document->GetLayerManager();
    FailIfNull(target);
    // Unlike cloning or deleting, this leaves the manager broadcasting and only empties the pane.
    // The moving flag, declared after it, is released first, before the pane gets its list again.
    Detached detached(this, manager, false);
    FlagScope movingScope(moving);
    manager->MoveSelectedLayersToDocument(target, kCropAskOnce, true, copy);
}

void CLayerManagerDirector::MoveSelectedLayersToNewDocument(Boolean copy)
{
    CLayerManager* manager = RequireLayerManager();
    CImageDocumentMaker* maker = CImageDocumentMaker::OfApplication();
    FailIfNull(maker);
    maker->CreateDocumentHidden(false);
    CBenchMainDocument* document = maker->GetLastDocAdded();
    FailIfNull(document);
    // The document was created hidden; its window is selected on the way out, even when the move
    // is refused or fails.
    struct SelectWindow {
        CBenchMainDocument* document;
        ~SelectWindow()
        {
            if (CWindow* window = document->GetWindow())
                window->Select();
        }
    } selectWindow { document };
    // Whatever layers the new document started with are removed first, so that it holds only the
    // ones moved or copied in.
    document->GetLayerManager()->RemoveAll();
    Rect frame { 0, 0, 0, 0 };
    if (CImageView* panorama = manager->GetPanorama())
        panorama->GetImageSrcFrame(&frame);
    // The right and bottom edges serve as width and height. Without a panorama the frame stays
    // empty and the size passed is 0 by 0.
    document->SetSize(frame.right, frame.bottom, 0);
    MoveSelectedLayersToExistingDocument(document, copy);
}

// ---- Selection commands ----------------------------------------------------------------------------------

void CLayerManagerDirector::ApplySelection(const std::function<short(CLayer*)>& choose)
{
    CLayerManager* manager = RequireLayerManager();
    CPtrArray<CLayer>* layers = manager->GetLayerList();
    if (!layers)
        return;
    {
        // Set up before batch mode is switched on, so that the mode is switched off again even
        // when choose fails. The block closes before the refresh and the recount, which therefore
        // run once, outside the batch.
        struct Batch {
            CLayerManagerPane* pane;
            ~Batch() { pane->SetBatchSelection(false); }
        } batch { itsPane };
        itsPane->SetBatchSelection(true);
        for (long n = 1; n <= layers->GetNumItems(); ++n) {
            CLayer* layer = layers->NthItem(n);
            short choice = choose(layer);
            if (choice != kLeave)
                itsPane->SelectAndHiliteLayer(layer, choice == kSelect);
        }
    }
    itsPane->Refresh();
    itsPane->UpdateLayerCounts();
}

void CLayerManagerDirector::SelectAllOfType(short layerType, Boolean inverse)
{
    if (!GetLayerManager())
        return;
    ApplySelection([&](CLayer* layer) {
        Boolean sameType = layer->GetLayerType() == layerType;
        // A layer is selected when it has the type, or with inverse when it lacks it. While
        // extending, layers already selected stay so whatever their type.
        return (extendSelection && layer->IsSelected()) || sameType != inverse ? kSelect : kDeselect;
    });
}

void CLayerManagerDirector::SelectInverse()
{
    // While extending, the selected layers are kept and the others join them, so the whole list
    // ends up selected.
    ApplySelection([&](CLayer* layer) { return !layer->IsSelected() || extendSelection ? kSelect : kDeselect; });
}

void CLayerManagerDirector::SelectSpecial(tSelectInfo** criteria)
{
    FailIfNull(criteria);
    CLayerManager* manager = RequireLayerManager();
    // A handle shorter than its count says is read only as far as it goes, and a name never past its record.
    long count = StoredStageCount(criteria);
    // Works on copies: the trimming of names below must not alter the stored criteria, and no
    // pointer into a relocatable handle is held while layers are matched.
    std::vector<tStageInfo> stages(StageOf(criteria, 0), StageOf(criteria, 0) + count);
    for (tStageInfo& stage : stages) {
        // The first byte is the length of a Pascal string, so capping it bounds how far the name
        // is read.
        if (stage.property == kPropName)
            stage.params[0] = UInt8(std::min<short>(stage.params[0], kLongestStageText));
    }
    ApplySelection([&](CLayer* layer) {
        // Left to right without precedence: each result joins the next by the earlier stage's join.
        Boolean matches = false;
        for (size_t s = 0; s < stages.size(); ++s) {
            tStageInfo& stage = stages[s];
            Boolean result = manager->LayerMatches(layer, stage.property, stage.qualifier, stage.params);
            // A join of 0 means and, anything else or. For A or B and C with A true and B and C
            // false, this gives (A or B) and C, which is false, where the usual precedence would
            // give true. With no stages at all, no layer matches.
            matches = s == 0 ? result : stages[s - 1].join == 0 ? (matches && result) : (matches || result);
        }
        // While extending, a layer that does not match is left as it was rather than deselected,
        // so the search only adds to the selection.
        return matches ? kSelect : extendSelection ? kLeave : kDeselect;
    });
}

void CLayerManagerDirector::DoSpecialDialog()
{
    SetWatchCursor();
    std::unique_ptr<CLMSelectionDirector> dialog(new CLMSelectionDirector(kSelectionDialog, gApplication));
    FlagScope busyScope(busy);
    // The dialog opens with the last criteria that were carried out, or with a single new stage
    // the first time.
    if (storedCriteria)
        dialog->SetSelectionInfo(storedCriteria);
    else
        dialog->InstallStage(1);
    // Leaving the dialog any other way keeps both the selection and the stored criteria.
    if (dialog->DoModal() != CLMSelectionDirector::kOK)
        return;
    SetWatchCursor();
    tSelectInfo** criteria = dialog->GetSelectionInfo();
    FailIfNull(criteria);
    try {
        SelectSpecial(criteria);
    } catch (...) {
        // The new criteria belong to this method until they are stored. If the selection fails
        // they are freed and the earlier ones stay in force.
        DisposeHandle(reinterpret_cast<Handle>(criteria));
        throw;
    }
    // The old criteria are let go only after the new ones have been applied, so storedCriteria
    // never points to a freed handle.
    if (storedCriteria)
        DisposeHandle(reinterpret_cast<Handle>(storedCriteria));
    storedCriteria = criteria;
}
