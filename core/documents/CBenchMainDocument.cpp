/*
 * Carries out an image document's commands on the layers its panorama holds: cropping, resizing,
 * inverting, saving, reverting and calibrating. DoCommand hands a command to a method here or to
 * the dialog, filer, calibration or scale bar that does the work, and UpdateMenus offers commands
 * according to the same state. Layers are reached through the panorama's manager, so without a
 * panorama there is no manager, calibration or current layer. Edits that touch many layers silence
 * the manager's broadcasts and notify once afterwards. Revert needs its order: load deferred
 * layers, set them aside, read the file, then drop the old ones.
 */
#include "documents/CBenchMainDocument.h"

#include "controls/CDialogDirector.h"
#include "controls/CProgress.h"
#include "documents/C3DWindowFrame.h"
#include "documents/CDocumentFiler.h"
#include "documents/CEditPaletteDialog.h"
#include "documents/CGetInfo.h"
#include "documents/CGetInfoPane.h"
#include "documents/CImageDialogs.h"
#include "documents/CLayerPanorama.h"
#include "documents/CScaleBarOverlay.h"
#include "documents/ResizeInfo.h"
#include "foundation/CException.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CCalibration.h"
#include "image/CImageSelection.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/ui/Dialogs.h"
#include "views/BusyCursors.h"
#include "views/CApplication.h"
#include "views/CBartender.h"
#include "views/CDirectorOwner.h"
#include "views/CView.h"
#include "views/CWindow.h"
#include "views/QXModalDialog.h"

#include <algorithm>
#include <set>

namespace {

// The filer to save or read through; without one the operation fails.
CDocumentFiler& Filer()
{
    CDocumentFiler* filer = CDocumentFiler::Installed();
    // The dereference below relies on Failure not returning.
    if (!filer)
        Failure(memFullErr, 0);
    return *filer;
}

// Progress options: with a stop button, or without one.
enum : short { kProgressWithStop = 1, kProgressWithoutStop = 4 };
enum : short { kResizeProgressDelay = 120, kInvertProgressDelay = 180 };
// Entries of the document's texts.
enum : short { kDefaultLayerName = 5, kResizingMessage = 43, kCroppingMessage = 47 };
// Entries of the texts of inverting every selected layer: the progress title, the message while a layer is
// inverted, the logged failure of one layer and the alert after failures.
enum : short { kInvertTitle = 1, kInvertingMessage = 2, kInvertFailedMessage = 3, kInvertFailedAlertText = 4 };
// A layer that could not be inverted is logged as a warning.
constexpr short kInvertFailedLogLevel = 512;
// Entries of the document's texts naming the rulers' and the scale bar's commands.
enum : short {
    kShowRulersText = 6,
    kHideRulersText = 7,
    kShowScaleBarText = 51,
    kHideScaleBarText = 52,
    kScaleBarOptionsText = 53
};
// The image edits' texts naming the invert command: the current layer's pixels or colour table, or those of every
// selected layer.
enum : short {
    kImageEditStrings = 150,
    kInvertText = 1,
    kInvertTableText = 2,
    kInvertSelectedText = 16,
    kInvertSelectedTablesText = 17
};
// What the calibration dialog starts from when nothing was measured with the straight line.
constexpr double kUnmeasuredPixels = 100.0;
// Selected layers of every type but video layers.
constexpr unsigned long kCritSelectedButVideo = 0x800037FF;

// Entry index of the list, empty when it is missing: the texts of progress and log messages never stop an
// operation.
CBetterString ListText(short list, short index)
{
    Str255 text;
    GetIndString(text, list, index);
    return CBetterString(text);
}

// Entry index of the list with "%1" replaced by the layer's name.
CBetterString LayerText(short list, short index, CLayer* layer)
{
    CBetterString text = ListText(list, index);
    CBetterString name;
    layer->GetLayerName(name);
    text.Replace(CBetterString("%1"), name);
    return text;
}

} // namespace

// Does not own the document: the destructor clears it when it points to the document being
// destroyed, so that it does not dangle.
CBenchMainDocument* CBenchMainDocument::sCurrentDoc = nullptr;

// Goes from the manager to its panorama and from there to the panorama's supervisor. The answer is
// null when the manager has no panorama or the supervisor is some other kind of object; the
// manager itself must not be null.
CBenchMainDocument* CBenchMainDocument::Of(const CLayerManager* manager)
{
    CImageView* view = manager->GetPanorama();
    return view ? dynamic_cast<CBenchMainDocument*>(view->GetSupervisor()) : nullptr;
}

// Starts without a panorama, so GetLayerManager and GetCalibration answer null until one is set.
CBenchMainDocument::CBenchMainDocument(Boolean printable)
    : CBetterDocument(printable)
    , itsPanorama(nullptr)
    , itsLentFile(nullptr)
{
}

// Makes a document around a panorama of its own, with no window made here. The file is only lent:
// itsLentFile remembers it, so that the destructor can take it out of itsFile before the base
// class is destroyed.
CBenchMainDocument::CBenchMainDocument(CDirectorOwner* owner, short width, short height, CFile* file)
    : CBetterDocument(false)
    , itsPanorama(nullptr)
    , itsLentFile(file)
{
    // The base constructor may already have attached the document to a supervisor. It leaves that
    // one before joining the new owner, so that two owners never list it; with a null owner it
    // ends up with no supervisor at all. The cast relies on the supervisor being a CDirectorOwner.
    if (owner != GetSupervisor()) {
        if (auto* application = static_cast<CDirectorOwner*>(GetSupervisor()))
            application->RemoveDirector(this);
        IBureaucrat(nullptr);
        if (owner)
            IDirector(owner);
    }
    itsFile = file;
    itsPanorama = new CLayerPanorama(nullptr, this, width, height);
    // Makes the destructor delete the panorama itself, since no window does it.
    ownsPanorama = true;
    itsMainPane = itsPanorama;
}

// Takes the document apart in order of dependence: listeners are told while everything can still
// be asked for, then the scale bar, the calibration, the panorama and the window go, each before
// whatever it relies on.
CBenchMainDocument::~CBenchMainDocument()
{
    SetBeachBallCursor();
    if (itsWindow)
        itsWindow->Hide();
    if (sCurrentDoc == this)
        sCurrentDoc = nullptr;
    BroadcastChange(kDocumentDestroyed, this);
    if (itsGetInfo)
        itsGetInfo->ForgetDocument();
    if (itsDescription)
        DisposeHandle(itsDescription);
    if (gApplication && itsWindow)
        gApplication->UnregisterWindow(itsWindow);
    // The overlays hang on the panorama: they go before it.
    delete itsScaleBar;
    // The panorama lets go of the calibration before reset frees it; otherwise it would hold a
    // pointer to a deleted object while it is still alive.
    if (itsPanorama)
        itsPanorama->SetCalibration(nullptr);
    itsCalibration.reset();
    // In a document without a window this is the same object as itsPanorama, so it is cleared
    // before the panorama is deleted.
    itsMainPane = nullptr;
    if (ownsPanorama)
        delete itsPanorama;
    itsPanorama = nullptr;
    // The window takes the frame, the panorama and the layers along while the document is still whole.
    if (OwnsWindow(itsWindow))
        delete itsWindow;
    itsWindow = nullptr;
    if (itsFile == itsLentFile)
        itsFile = nullptr;
}

// Copies the new text before disposing of the old handle, so a failed allocation leaves the old
// description in place. A null text or a length of zero or less removes the description.
void CBenchMainDocument::SetDescription(char* text, long length)
{
    Handle copy = nullptr;
    if (text && length > 0) {
        FailIfOSErr(PtrToHand(text, &copy, length));
    }
    if (itsDescription)
        DisposeHandle(itsDescription);
    itsDescription = copy;
}

// Sets the length even when buffer is null, so a caller can ask for the size first and fetch the
// text with a second call. The incoming length is not read as a limit: the buffer must have room
// for the whole description.
void CBenchMainDocument::GetDescription(char* buffer, long* length) const
{
    *length = itsDescription ? GetHandleSize(itsDescription) : 0;
    if (buffer && *length > 0)
        BlockMoveData(*itsDescription, buffer, *length);
}

// Keeps one Get Info object per document: a second call brings the window of the existing one to
// the front, until ForgetGetInfo clears the pointer.
void CBenchMainDocument::OpenGetInfoWindow()
{
    if (!itsGetInfo)
        itsGetInfo = new CGetInfo(this);
    if (CWindow* window = itsGetInfo->GetWindow())
        window->Select();
}

// Text edited in the Get Info pane counts as a change even before TakeEditedDescription has copied
// it into the document.
Boolean CBenchMainDocument::GetChanged()
{
    return itsChanged || (itsGetInfo && itsGetInfo->GetPane() && itsGetInfo->GetPane()->DescriptionEdited());
}

// A save takes the description as the open Get Info window shows it.
void CBenchMainDocument::TakeEditedDescription()
{
    if (itsGetInfo && itsGetInfo->GetPane())
        itsGetInfo->GetPane()->UpdateDescription();
}

// Compares first, so that a call from an object that is no longer the document's own leaves the
// current one alone.
void CBenchMainDocument::ForgetGetInfo(CGetInfo* info)
{
    if (itsGetInfo == info)
        itsGetInfo = nullptr;
}

CLayerManager* CBenchMainDocument::GetLayerManager() const
{
    return itsPanorama ? itsPanorama->GetLayerManager() : nullptr;
}

CCalibration* CBenchMainDocument::GetCalibration() const
{
    return itsPanorama ? itsPanorama->GetCalibration() : nullptr;
}

// The current layer is the manager's GetTopLayer, the one SetAside selects again after a failed
// read. GetFirstLayer is a different question: it starts a walk through the stack.
CLayer* CBenchMainDocument::GetCurrentLayer() const
{
    CLayerManager* manager = GetLayerManager();
    return manager ? manager->GetTopLayer() : nullptr;
}

Boolean CBenchMainDocument::HasLayers() const
{
    CLayerManager* manager = GetLayerManager();
    return manager && manager->CountLayers() > 0;
}

// Crops every layer and the image frame to the part of area inside the image. A null area, or one
// that misses the image, does nothing. The width is made even by giving up the rightmost column:
// left 10 and right 45 give 35, so right becomes 44 and the width 34. An area one pixel wide
// thereby becomes empty and only beeps.
void CBenchMainDocument::CropToRect(Rect* area)
{
    if (!itsPanorama)
        Failure(memFullErr, 0);
    Rect frame;
    itsPanorama->GetImageSrcFrame(&frame);
    Rect crop;
    if (!area || !SectRect(area, &frame, &crop))
        return;
    if ((crop.right - crop.left) % 2 != 0)
        --crop.right;
    if (EmptyRect(&crop)) {
        SysBeep(1);
        return;
    }
    // Only the main thread may put up the alert, where any answer but 1 gives up; other threads
    // crop without asking.
    if (CThread::IsMainThread() && CautionAlert(kCropAlertID, nullptr) != 1)
        return;
    CImageSelection* selection = itsPanorama->GetSelection();
    if (selection)
        selection->KillFloat();
    CLayerManager* manager = GetLayerManager();
    {
        CProgress progress(manager->CountLayers(), CBetterString(), kProgressWithoutStop, 0);
        progress.SetMessage(ListText(kDocumentStrings, kCroppingMessage));
        itsPanorama->Hide();
        // Shows the panorama again even when cropping a layer fails and the block is left early.
        ScopeGuard show([this] { itsPanorama->Show(); });
        for (long n = 1; n <= manager->CountLayers(); ++n) {
            manager->GetNthLayer(n)->CropToRect(&crop);
            progress.Update(n);
        }
        // Keeps the crop's corner before the rectangle is moved to zero, because the selection
        // must be shifted by it later. A Point lists v first. A crop with left 10, top 20, right
        // 44 and bottom 60 gives h 10 and v 20, and the new frame is 34 wide and 40 high.
        const Point origin = { crop.top, crop.left };
        OffsetRect(&crop, short(-crop.left), short(-crop.top));
        // A new image frame clears the selection: take it before.
        toolbox::OwnedRegion marked(selection ? selection->GetSelectionRgn() : nullptr);
        itsPanorama->SetImageSrcFrame(&crop);
        itsPanorama->RedrawVisiblePortion();
        if (selection && marked)
            CropSelection(selection, marked.get(), origin, crop);
    }
    SetChanged(true);
}

// Changes the caller's region in place, shifting it and then clipping it to the new frame. With an
// origin of h 10 and v 20, a marked pixel at h 15, v 25 ends up at h 5, v 5; whatever lay outside
// the crop is cut off.
void CBenchMainDocument::CropSelection(CImageSelection* selection, RgnHandle region, Point origin, const Rect& frame)
{
    // The selection keeps marking the pixels it marked, which have moved with the crop.
    OffsetRgn(region, short(-origin.h), short(-origin.v));
    RgnHandle bounds = NewRgn();
    ScopeGuard disposeBounds([bounds] { DisposeRgn(bounds); });
    RectRgn(bounds, &frame);
    SectRgn(region, bounds, region);
    selection->SetSelection(region);
}

// Answers 0 by 0 when there is no panorama.
void CBenchMainDocument::GetSize(short* width, short* height) const
{
    Rect frame { 0, 0, 0, 0 };
    if (itsPanorama)
        itsPanorama->GetImageSrcFrame(&frame);
    *width = short(frame.right - frame.left);
    *height = short(frame.bottom - frame.top);
}

// Resizes each layer and then the image frame to match; with no layers only the frame changes. It
// neither asks the user nor marks the document changed, which DoReSize does around it.
void CBenchMainDocument::SetSize(short width, short height, short mode)
{
    CLayerManager* manager = GetLayerManager();
    if (!manager)
        Failure(memFullErr, 0);
    const long count = manager->CountLayers();
    if (count > 0) {
        SetBeachBallCursor();
        CProgress progress(count, CBetterString(), kProgressWithoutStop, kResizeProgressDelay);
        progress.SetMessage(ListText(kDocumentStrings, kResizingMessage));
        const Boolean broadcasting = manager->IsBroadcasting();
        // Stays silent during the loop, so that dependants do not react while some layers have the
        // new size and others the old. The guard restores the earlier setting rather than simply
        // switching broadcasting on.
        manager->SetBroadcasting(false);
        ScopeGuard resume([manager, broadcasting] { manager->SetBroadcasting(broadcasting); });
        for (long n = 1; n <= count; ++n) {
            manager->GetNthLayer(n)->SetImageSize(width, height, mode);
            progress.Update(n);
        }
    }
    const Rect frame = { 0, 0, height, width };
    itsPanorama->SetImageSrcFrame(&frame);
    // Comes after the block above has ended, when broadcasting is back as it was and the frame
    // already agrees with the layers.
    if (count > 0)
        manager->NotifyLayersModified(kLayersModified);
}

// The Option key chooses the colour table instead of the pixels, and the Command key every
// selected layer instead of the current one. With Command held but nothing selected, the current
// layer is inverted as if the key were up.
void CBenchMainDocument::InvertCommand(UInt32 modifiers)
{
    const Boolean colourTable = (modifiers & optionKey) != 0;
    CLayerManager* manager = GetLayerManager();
    if (!manager)
        Failure(memFullErr, 0);
    if ((modifiers & cmdKey) == 0 || manager->CountLayers(kCritEverySelectedLayer) == 0) {
        DoInvert(colourTable, false);
        return;
    }
    if (QXAlert(kEverySelectedLayerAlertID) != 1)
        return;
    DoInvert(colourTable, true);
    Notify(nullptr);
}

// For the current layer a failure goes straight to the caller. For all selected layers a failing
// one is logged and the walk goes on, with a single alert at the end however many failed.
void CBenchMainDocument::DoInvert(Boolean colourTable, Boolean allSelected)
{
    CLayerManager* manager = GetLayerManager();
    if (!manager)
        Failure(memFullErr, 0);
    if (!allSelected) {
        CLayer* current = manager->GetTopLayer();
        if (!current)
            Failure(kErrNoLayer, 0);
        current->DoInvert(colourTable);
        return;
    }
    CProgress progress(manager->CountLayers(kCritSelectedButVideo), ListText(kInvertLayersStrings, kInvertTitle),
        kProgressWithStop, kInvertProgressDelay);
    Boolean anyFailed = false;
    long done = 0;
    CLayer* layer = manager->GetFirstLayer();
    // GetLayerBelow looks only beneath the layer it is given, so the first layer has to be tested
    // by itself or the walk could start on one that does not match.
    if (layer && !manager->LayerMatches(layer, kCritSelectedButVideo))
        layer = manager->GetLayerBelow(layer, kCritSelectedButVideo);
    for (; layer; layer = manager->GetLayerBelow(layer, kCritSelectedButVideo)) {
        progress.SetMessage(LayerText(kInvertLayersStrings, kInvertingMessage, layer));
        try {
            layer->DoInvert(colourTable);
        } catch (const CException&) {
            AddSessionLogLine(LayerText(kInvertLayersStrings, kInvertFailedMessage, layer), kInvertFailedLogLevel);
            anyFailed = true;
        }
        // Stands outside the try block, so that the stop button ends the whole walk instead of
        // being logged as a failed layer. Layers inverted by then stay inverted, and the alert
        // below is not reached.
        if (!progress.Update(++done))
            Failure(kSilentFailure, 0);
    }
    if (anyFailed)
        StdAlert(kInvertLayersStrings, kInvertFailedAlertText);
}

// Gives layers just read numbers that are unique in the document; before is how many layers it
// had, and these must come first in the manager's order. New numbers are handed out after the
// whole walk, so they cannot clash with one found later. With before 0 and file numbers 3, 3, 0,
// 7, the first 3 and the 7 are kept, the other two become 8 and 9, and the next number is 10.
void CBenchMainDocument::NumberReadLayers(long before)
{
    CLayerManager* manager = GetLayerManager();
    std::set<long> used;
    std::vector<CLayer*> renumber;
    // A document that had no layers keeps the numbers its file gave, once each, and numbers the rest from 1;
    // layers added to a document are numbered after the ones it had.
    long next = 1;
    for (long n = 1; n <= manager->CountLayers(); ++n) {
        CLayer* layer = manager->GetNthLayer(n);
        const long id = layer->GetLayerID();
        if (n <= before || (before == 0 && id > 0 && !used.count(id))) {
            used.insert(id);
            next = std::max(next, id + 1);
        } else {
            renumber.push_back(layer);
        }
    }
    for (CLayer* layer : renumber)
        layer->SetLayerID(next++);
    manager->SetNextLayerID(next);
}

// The native type is set first and stands when no filer is installed.
void CBenchMainDocument::GetFileType(unsigned long* type)
{
    *type = CDocumentFiler::kNativeFileType;
    if (CDocumentFiler* filer = CDocumentFiler::Installed())
        filer->GetTypeOfFile(itsFile, type);
}

// Falls back to the native type when the filer cannot write the type the file was read from, or
// when there is no filer.
void CBenchMainDocument::SetDefaultFileType()
{
    unsigned long type = CDocumentFiler::kNativeFileType;
    GetFileType(&type);
    CDocumentFiler* filer = CDocumentFiler::Installed();
    if (!filer || !filer->CanWeSaveThisType(type))
        type = CDocumentFiler::kNativeFileType;
    itsDefaultFileType = type;
}

void CBenchMainDocument::ChangeName(ConstStr255Param name)
{
    itsName = CBetterString(name);
}

// The edited description is taken before anything is written, so that the filer finds it in the
// document. A document without a file asks for one first, and answers false when none is picked.
Boolean CBenchMainDocument::DoSave()
{
    TakeEditedDescription();
    MFileSpec spec;
    GetMacFile(spec);
    if (!itsFile && !PickFileName(spec, nullptr))
        return false;
    return Filer().DoSave(this, spec);
}

Boolean CBenchMainDocument::DoSaveAs(const MFileSpec& spec, unsigned long)
{
    TakeEditedDescription();
    return Filer().DoSaveAs(this, spec);
}

// Without a filer the answer is false, the same as when the save dialog does not go through.
Boolean CBenchMainDocument::PickFileName(MFileSpec& spec, unsigned long*)
{
    CDocumentFiler* filer = CDocumentFiler::Installed();
    return filer && filer->DoSaveDialog(spec, this);
}

// Reads the file again while the old layers wait in SetAside. If reading fails, the exception
// skips Drop and the rest, and the destructor of kept puts the old layers back; the document does
// nothing at all without a file or a manager.
void CBenchMainDocument::DoRevert()
{
    CLayerManager* manager = GetLayerManager();
    if (!itsFile || !manager)
        return;
    SetWatchCursor();
    LoadDeferredLayers();
    SetAside kept(this);
    // SetAside removed the layers with broadcasting off, so dependants learn of it here, before
    // new layers arrive.
    manager->BroadcastChange(kLayersRemovedAll, nullptr);
    OpenFileToWindow();
    kept.Drop();
    manager->BroadcastChange(kLayersReverted, nullptr);
    if (gApplication)
        gApplication->BroadcastChange(kDocumentReverted, this);
    // Reached only after a complete read; after a failed one SetAside restores the changed state
    // it had noted.
    SetChanged(false);
    NotifyClean(nullptr);
    if (itsWindow)
        itsWindow->Select();
}

void CBenchMainDocument::AddDefaultLayer()
{
    if (itsPanorama)
        itsPanorama->MakeDefaultLayer();
}

// Preparing a layer for drawing and finishing at once is what brings its image in. A layer that
// cannot be prepared stops the revert before anything has been set aside.
void CBenchMainDocument::LoadDeferredLayers()
{
    // The layers in hand must stay whole apart from the file until the file has been read again. Video layers
    // have no image to load.
    CLayerManager* manager = GetLayerManager();
    for (long n = 1; n <= manager->CountLayers(); ++n) {
        CLayer* layer = manager->GetNthLayer(n);
        if (layer->GetLayerType() == kVideoLayer)
            continue;
        if (!layer->PrepareToDrawToImage())
            Failure(memFullErr, 0);
        layer->FinishDrawing();
    }
}

void CBenchMainDocument::OpenFileToWindow()
{
    if (!itsFile)
        Failure(memFullErr, 0);
    Filer().ReadDocumentFile(this);
}

// Notes the current layer, the next number, the changed state and the frame before touching the
// manager, since emptying it would disturb them, then takes over every layer.
CBenchMainDocument::SetAside::SetAside(CBenchMainDocument* document)
    : itsDocument(document)
    , manager(document->GetLayerManager())
    , current(manager->GetTopLayer())
    , nextID(manager->GetNextLayerID())
    , changed(document->GetChanged())
{
    document->GetPanorama()->GetImageSrcFrame(&frame);
    CLayer* top = manager->GetFirstLayer();
    const Boolean video = top && top->GetLayerType() == kVideoLayer;
    const Boolean broadcasting = manager->IsBroadcasting();
    manager->SetBroadcasting(false);
    ScopeGuard resume([this, broadcasting] { manager->SetBroadcasting(broadcasting); });
    while (CLayer* last = manager->GetLastLayer()) {
        manager->RemoveLayer(last, false);
        // Layers leave from the last to the first and each goes in at the front, so 3, 2, 1 are
        // stored as 1, 2, 3 and can be added back in the same order.
        layers.emplace(layers.begin(), last);
    }
    // After a video layer at the front, reading starts over a fresh default layer. Otherwise
    // numbering continues from the first layer's number: 4 makes the next one 5.
    if (video)
        document->AddDefaultLayer();
    else if (top)
        manager->SetNextLayerID(top->GetLayerID() + 1);
}

// Does its work only when Drop was not called. Exceptions are caught because it runs while the
// failed read's own exception is on its way out, and a second one escaping would end the program.
CBenchMainDocument::SetAside::~SetAside()
{
    if (!restore)
        return;
    // The read failed: whatever it left goes, and the layers set aside come back as they were.
    try {
        {
            const Boolean broadcasting = manager->IsBroadcasting();
            manager->SetBroadcasting(false);
            ScopeGuard resume([this, broadcasting] { manager->SetBroadcasting(broadcasting); });
            manager->RemoveAll();
            for (auto& layer : layers) {
                // The number is noted before AddLayer and set again afterwards, in case adding
                // assigns another. Ownership is released only once the manager has the layer, so a
                // failing AddLayer does not leak it.
                const long id = layer->GetLayerID();
                manager->AddLayer(layer.get());
                layer.release()->SetLayerID(id);
            }
            // Follows the loop, so that adding the layers cannot leave the counter ahead of its
            // earlier value.
            manager->SetNextLayerID(nextID);
            if (current)
                manager->SelectLayer(current);
            itsDocument->GetPanorama()->SetImageSrcFrame(&frame);
            itsDocument->SetChanged(changed);
        }
        // Placed after the inner block, where the guard has already restored broadcasting; inside
        // it the notice would be silenced.
        manager->NotifyLayersAdded();
    } catch (const CException&) {
        // The layers are back; a dependant that could not follow catches up at the next change.
    }
}

// Called once the file has been read: deletes the old layers for good and keeps the destructor
// from bringing them back.
void CBenchMainDocument::SetAside::Drop()
{
    layers.clear();
    restore = false;
}

void CBenchMainDocument::DoCommand(long command)
{
    switch (command) {
    case kRevertCommand: {
        Str255 name;
        CDocument::GetName(name);
        // Fills the first placeholder of alert texts with the document's name before the base
        // class handles the command.
        ParamText(name, nullptr, nullptr, nullptr);
        CBetterDocument::DoCommand(command);
        break;
    }
    case kGetInfoCommand:
        OpenGetInfoWindow();
        break;
    case kChangeDepthCommand:
        DoChangeDepth();
        break;
    case kContrastEnhanceCommand:
        DoContrastEnhance();
        break;
    case kEditPaletteCommand:
        DoEditPalette();
        break;
    case kSaveAsMultipleCommand:
        if (CDocumentFiler* filer = CDocumentFiler::Installed(); filer && filer->DoSaveAsMultipleDialog(this))
            filer->DoSaveAsMultiple(this);
        break;
    case kColourBalanceCommand:
        DoColourBalance();
        break;
    case kShowHideScaleBarCommand:
        if (itsScaleBar)
            itsScaleBar->ShowHide();
        break;
    case kScaleBarOptionsCommand:
        if (itsScaleBar)
            itsScaleBar->DoScaleBarOptionsDialog();
        break;
    case kResizeCommand:
        ResizeCommand();
        break;
    case kCalibrateCommand:
        CalibrateCommand();
        break;
    case kShowHideRulersCommand:
        if (itsFrame)
            itsFrame->ShowHideRulers();
        break;
    case kInvertCommand:
        // Reads the keys as UpdateInvertItem does, so that the command matches the wording the
        // menu item was given.
        InvertCommand(GetCurrentEventKeyModifiers());
        break;
    case cmdCropToSelection:
        // The selection, which offers the command, passes it on to its document.
        if (CImageSelection* selection = itsPanorama ? itsPanorama->GetSelection() : nullptr) {
            Rect bounds;
            selection->GetSelectionBounds(&bounds);
            CropToRect(&bounds);
        }
        break;
    case CLayerPanorama::kStraightMeasureTool:
    case CLayerPanorama::kFreeMeasureTool:
        // Choosing a measuring tool arrives as a command; only a double click opens the dialog,
        // and a single click ends here without reaching the base class.
        if (gClicks == 2)
            CalibrateCommand();
        break;
    case CLayerPanorama::kPointCounterTool:
        if (gClicks == 2 && GetCalibration())
            GetCalibration()->DoPointCounterDialog();
        break;
    default:
        CBetterDocument::DoCommand(command);
        break;
    }
}

// Offers the length measured with the straight line as the starting value: a line of 250 pixels
// starts the dialog at 250, any other kind of measurement at 100.
void CBenchMainDocument::CalibrateCommand()
{
    CCalibration* calibration = GetCalibration();
    if (!calibration)
        return;
    const double pixels
        = calibration->GetMeasureKind() == kMeasureStraightLine ? calibration->GetMeasuredPixels() : kUnmeasuredPixels;
    calibration->DoCalDialog(pixels, pixels);
}

// The dialog starts from the present size and writes the chosen one into the same record; when it
// answers false nothing is resized.
void CBenchMainDocument::ResizeCommand()
{
    CImageDialogs* dialogs = CImageDialogs::Installed();
    if (!dialogs)
        return;
    ResizeInfo size { 0, 0, 0 };
    GetSize(&size.width, &size.height);
    if (dialogs->AskImageSize(kResizeDialogID, &size))
        DoReSize(size);
}

void CBenchMainDocument::DoReSize(const ResizeInfo& size)
{
    if (CautionAlert(kResizeAlertID, nullptr) != 1)
        return;
    SetSize(size.width, size.height, size.option);
    // Not undoable, but a change to save all the same.
    Notify(nullptr);
    SetChanged(true);
}

void CBenchMainDocument::DoChangeDepth()
{
    if (CImageDialogs* dialogs = CImageDialogs::Installed())
        dialogs->RunImageDepthDialog(this);
}

void CBenchMainDocument::DoContrastEnhance()
{
    if (CImageDialogs* dialogs = CImageDialogs::Installed())
        dialogs->RunContrastDialog(this);
}

void CBenchMainDocument::DoColourBalance()
{
    if (CImageDialogs* dialogs = CImageDialogs::Installed())
        dialogs->RunColourBalanceDialog(this);
}

void CBenchMainDocument::DoEditPalette()
{
    CEditPaletteDialog dialog(this, kEditPaletteDialogID);
    dialog.DoChangeableModalDialog(kOKCommand, true);
}

// The base class goes first, so that its choices can be overruled here. Without layers the save
// and print commands it may have enabled are switched off again.
void CBenchMainDocument::UpdateMenus()
{
    CBetterDocument::UpdateMenus();
    if (!gBartender)
        return;
    gBartender->EnableCmd(kGetInfoCommand);
    if (GetCalibration())
        gBartender->EnableCmd(kCalibrateCommand);
    if (itsScaleBar) {
        gBartender->EnableCmd(kShowHideScaleBarCommand);
        SetItemText(kShowHideScaleBarCommand, itsScaleBar->IsShown() ? kHideScaleBarText : kShowScaleBarText);
        gBartender->EnableCmd(kScaleBarOptionsCommand);
        SetItemText(kScaleBarOptionsCommand, kScaleBarOptionsText);
    }
    if (itsFrame) {
        gBartender->EnableCmd(kShowHideRulersCommand);
        SetItemText(kShowHideRulersCommand, itsFrame->AreRulersShown() ? kHideRulersText : kShowRulersText);
    }
    if (HasLayers()) {
        EnableImageCommands();
        return;
    }
    for (long command : { kSaveCommand, kSaveAsCommand, kPageSetupCommand, kPrintCommand })
        gBartender->DisableCmd(command);
}

// An empty text leaves the item's present wording alone, so a missing string does not blank the
// menu.
void CBenchMainDocument::SetItemText(long command, short index)
{
    Str255 text;
    GetIndString(text, kDocumentStrings, index);
    if (text[0] > 0)
        gBartender->SetCmdText(command, text);
}

// Chooses among four texts by two keys. Option matters only when the top layer's type code is 3 to
// 6, and Command only when a layer is selected: both keys with a type 5 layer on top give entry
// 17, while Option alone with type 7 still gives entry 1. Needs a layer manager, which UpdateMenus
// ensures by checking HasLayers.
void CBenchMainDocument::UpdateInvertItem(CLayer* top)
{
    const UInt32 modifiers = GetCurrentEventKeyModifiers();
    const Boolean tables
        = (modifiers & optionKey) && top && top->GetImageTypeCode() >= 3 && top->GetImageTypeCode() <= 6;
    short index = tables ? kInvertTableText : kInvertText;
    if ((modifiers & cmdKey) && GetLayerManager()->CountLayers(kCritEverySelectedLayer) > 0)
        index = tables ? kInvertSelectedTablesText : kInvertSelectedText;
    Str255 text;
    GetIndString(text, kImageEditStrings, index);
    if (text[0] > 0)
        gBartender->SetCmdText(kInvertCommand, text);
}

// Some commands depend on the current layer's type code: 5 allows both palette editing and
// contrast, 7 allows colour balance. Without a current layer the code is 0, which enables none of
// the three.
void CBenchMainDocument::EnableImageCommands()
{
    for (long command : { kSaveAsMultipleCommand, kResizeCommand, kInvertCommand, kChangeDepthCommand })
        gBartender->EnableCmd(command);
    CLayer* top = GetCurrentLayer();
    const unsigned long type = top ? top->GetImageTypeCode() : 0;
    if ((type >= 3 && type <= 6) || (top && top->IsDeepGreyscaleLayer()))
        gBartender->EnableCmd(kEditPaletteCommand);
    if (type == 7 || type == 8)
        gBartender->EnableCmd(kColourBalanceCommand);
    if (type == 5 || type == 6 || type >= 9)
        gBartender->EnableCmd(kContrastEnhanceCommand);
    UpdateInvertItem(top);
}
