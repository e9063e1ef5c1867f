#include "documents/CBenchMainDocument.h"

#include "app/BusyCursors.h"
#include "app/CSessionLog.h"
#include "app/FailureReporting.h"
#include "controls/CProgress.h"
#include "documents/CGetInfo.h"
#include "documents/CLayerPanorama.h"
#include "files/CFileFilterManager.h"
#include "files/CImageDataFile.h"
#include "files/LiffFormat.h"
#include "foundation/CApplication.h"
#include "foundation/CBartender.h"
#include "foundation/CDirectorOwner.h"
#include "foundation/CException.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CImageSelection.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CWindow.h"
#include "views/QXModalDialog.h"

#include <algorithm>
#include <set>

namespace {

// Progress options: with a stop button, or without one.
enum : short { kProgressWithStop = 1, kProgressWithoutStop = 4 };
enum : short { kResizeProgressDelay = 120, kInvertProgressDelay = 180 };
// Entries of the document's texts.
enum : short { kDefaultLayerName = 5, kResizingMessage = 43, kCroppingMessage = 47 };
// Entries of the texts of inverting every selected layer: the progress title, the message while a layer is
// inverted, the logged failure of one layer and the alert after failures.
enum : short { kInvertTitle = 1, kInvertingMessage = 2, kInvertFailedMessage = 3, kInvertFailedAlertText = 4 };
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

CBenchMainDocument::CBenchMainDocument(CDirectorOwner* owner, short width, short height, CFile* file)
    : CBetterDocument(false)
    , itsPanorama(nullptr)
    , itsLentFile(file)
{
    if (owner != GetSupervisor()) {
        if (auto* application = static_cast<CDirectorOwner*>(GetSupervisor()))
            application->RemoveDirector(this);
        IBureaucrat(nullptr);
        if (owner)
            IDirector(owner);
    }
    itsFile = file;
    itsPanorama = new CLayerPanorama(nullptr, this, width, height);
}

CBenchMainDocument::~CBenchMainDocument()
{
    if (itsGetInfo)
        itsGetInfo->ForgetDocument();
    delete itsPanorama;
    if (itsFile == itsLentFile)
        itsFile = nullptr;
    if (itsDescription)
        DisposeHandle(itsDescription);
}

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

void CBenchMainDocument::GetDescription(char* buffer, long* length) const
{
    *length = itsDescription ? GetHandleSize(itsDescription) : 0;
    if (buffer && *length > 0)
        BlockMoveData(*itsDescription, buffer, *length);
}

void CBenchMainDocument::OpenGetInfoWindow()
{
    if (!itsGetInfo)
        itsGetInfo = new CGetInfo(this);
    if (CWindow* window = itsGetInfo->GetWindow())
        window->Select();
}

void CBenchMainDocument::ForgetGetInfo(CGetInfo* info)
{
    if (itsGetInfo == info)
        itsGetInfo = nullptr;
}

CLayerManager* CBenchMainDocument::GetLayerManager() const
{
    return itsPanorama->GetLayerManager();
}

CCalibration* CBenchMainDocument::GetCalibration() const
{
    return itsPanorama->GetCalibration();
}

void CBenchMainDocument::CropToRect(Rect* area)
{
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
    if (CThread::IsMainThread() && CautionAlert(kCropAlertID, nullptr) != 1)
        return;
    CImageSelection* selection = itsPanorama->GetSelection();
    if (selection)
        selection->KillFloat();
    CLayerManager* manager = GetLayerManager();
    {
        CProgress progress(short(manager->CountLayers()), CBetterString(), kProgressWithoutStop, 0);
        progress.SetMessage(ListText(kDocumentStrings, kCroppingMessage));
        itsPanorama->Hide();
        ScopeGuard show([this] { itsPanorama->Show(); });
        for (long n = 1; n <= manager->CountLayers(); ++n) {
            manager->GetNthLayer(n)->CropToRect(&crop);
            progress.Update(short(n));
        }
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

void CBenchMainDocument::GetSize(short* width, short* height) const
{
    Rect frame;
    itsPanorama->GetImageSrcFrame(&frame);
    *width = short(frame.right - frame.left);
    *height = short(frame.bottom - frame.top);
}

void CBenchMainDocument::SetSize(short width, short height, short mode)
{
    CLayerManager* manager = GetLayerManager();
    if (!manager)
        Failure(memFullErr, 0);
    const long count = manager->CountLayers();
    if (count > 0) {
        SetBeachBallCursor();
        CProgress progress(short(count), CBetterString(), kProgressWithoutStop, kResizeProgressDelay);
        progress.SetMessage(ListText(kDocumentStrings, kResizingMessage));
        const Boolean broadcasting = manager->IsBroadcasting();
        manager->SetBroadcasting(false);
        ScopeGuard resume([manager, broadcasting] { manager->SetBroadcasting(broadcasting); });
        for (long n = 1; n <= count; ++n) {
            manager->GetNthLayer(n)->SetImageSize(width, height, mode);
            progress.Update(short(n));
        }
    }
    const Rect frame = { 0, 0, height, width };
    itsPanorama->SetImageSrcFrame(&frame);
    if (count > 0)
        manager->NotifyLayersModified(kLayersModified);
}

void CBenchMainDocument::InvertCommand(UInt32 modifiers)
{
    const Boolean colourTable = (modifiers & optionKey) != 0;
    CLayerManager* manager = GetLayerManager();
    if ((modifiers & cmdKey) == 0 || manager->CountLayers(kCritEverySelectedLayer) == 0) {
        DoInvert(colourTable, false);
        return;
    }
    if (QXAlert(kEverySelectedLayerAlertID) != 1)
        return;
    DoInvert(colourTable, true);
    Notify(nullptr);
}

void CBenchMainDocument::DoInvert(Boolean colourTable, Boolean allSelected)
{
    CLayerManager* manager = GetLayerManager();
    if (!allSelected) {
        CLayer* current = manager->GetTopLayer();
        if (!current)
            Failure(kErrNoLayer, 0);
        current->DoInvert(colourTable);
        return;
    }
    CProgress progress(short(manager->CountLayers(kCritSelectedButVideo)), ListText(kInvertLayersStrings, kInvertTitle),
        kProgressWithStop, kInvertProgressDelay);
    Boolean anyFailed = false;
    short done = 0;
    CLayer* layer = manager->GetFirstLayer();
    if (layer && !manager->LayerMatches(layer, kCritSelectedButVideo))
        layer = manager->GetLayerBelow(layer, kCritSelectedButVideo);
    for (; layer; layer = manager->GetLayerBelow(layer, kCritSelectedButVideo)) {
        progress.SetMessage(LayerText(kInvertLayersStrings, kInvertingMessage, layer));
        try {
            layer->DoInvert(colourTable);
        } catch (const CException&) {
            if (gSessionLog)
                gSessionLog->AddMessage(
                    LayerText(kInvertLayersStrings, kInvertFailedMessage, layer), CSessionLog::kWarningLevel);
            anyFailed = true;
        }
        if (!progress.Update(++done))
            Failure(kSilentFailure, 0);
    }
    if (anyFailed)
        StdAlert(kInvertLayersStrings, kInvertFailedAlertText);
}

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

void CBenchMainDocument::GetFileType(unsigned long* type)
{
    auto* file = dynamic_cast<CImageDataFile*>(itsFile);
    *type = file ? file->GetType() : kLiffFileType;
}

void CBenchMainDocument::SetDefaultFileType()
{
    unsigned long type = kLiffFileType;
    if (auto* file = dynamic_cast<CImageDataFile*>(itsFile))
        type = file->GetType();
    if (!gFileFilterManager || !gFileFilterManager->CanWeSaveThisType(type))
        type = kLiffFileType;
    itsDefaultFileType = type;
}

void CBenchMainDocument::ChangeName(ConstStr255Param name)
{
    itsName = CBetterString(name);
}

Boolean CBenchMainDocument::DoSave()
{
    MFileSpec spec;
    GetMacFile(spec);
    if (!itsFile && !PickFileName(spec, nullptr))
        return false;
    return gFileFilterManager->DoSave(this, spec);
}

Boolean CBenchMainDocument::DoSaveAs(const MFileSpec& spec, unsigned long)
{
    return gFileFilterManager->DoSaveAs(this, spec);
}

Boolean CBenchMainDocument::PickFileName(MFileSpec& spec, unsigned long*)
{
    return gFileFilterManager && gFileFilterManager->DoSaveDialog(spec, this);
}

void CBenchMainDocument::DoRevert()
{
    if (!itsFile)
        return;
    SetWatchCursor();
    CLayerManager* manager = GetLayerManager();
    LoadDeferredLayers();
    SetAside kept(this);
    manager->BroadcastChange(kLayersRemovedAll, nullptr);
    OpenFileToWindow();
    kept.Drop();
    manager->BroadcastChange(kLayersReverted, nullptr);
    if (gApplication)
        gApplication->BroadcastChange(kDocumentReverted, this);
    SetChanged(false);
    NotifyClean(nullptr);
    if (itsWindow)
        itsWindow->Select();
}

void CBenchMainDocument::AddDefaultLayer()
{
    const Boolean changed = GetChanged();
    Str255 name;
    GetIndString(name, kDocumentStrings, kDefaultLayerName);
    GetLayerManager()->AddNewLayer(kImageLayer, 0, name, true);
    SetChanged(changed);
}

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
    if (!itsFile || !gFileFilterManager)
        Failure(memFullErr, 0);
    MFileSpec spec;
    GetMacFile(spec);
    CSFOpenSingleFileInfo info;
    info.spec = spec;
    GetFileType(&info.type);
    CImageDataFile* file = gFileFilterManager->OpenInputFile(&info, true);
    ScopeGuard discard([this, file] {
        if (itsFile != file)
            delete file;
        else if (file->IsOpen())
            file->Close();
    });
    gFileFilterManager->DoOpen(file, this, true);
    discard.Dismiss();
}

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
        layers.emplace(layers.begin(), last);
    }
    if (video)
        document->AddDefaultLayer();
    else if (top)
        manager->SetNextLayerID(top->GetLayerID() + 1);
}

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
                const long id = layer->GetLayerID();
                manager->AddLayer(layer.get());
                layer.release()->SetLayerID(id);
            }
            manager->SetNextLayerID(nextID);
            if (current)
                manager->SelectLayer(current);
            itsDocument->GetPanorama()->SetImageSrcFrame(&frame);
            itsDocument->SetChanged(changed);
        }
        manager->NotifyLayersAdded();
    } catch (const CException&) {
        // The layers are back; a dependant that could not follow catches up at the next change.
    }
}

void CBenchMainDocument::SetAside::Drop()
{
    layers.clear();
    restore = false;
}

void CBenchMainDocument::DoCommand(long command)
{
    switch (command) {
    case kSaveAsMultipleCommand:
        if (gFileFilterManager && gFileFilterManager->DoSaveAsMultipleDialog(this))
            gFileFilterManager->DoSaveAsMultiple(this);
        break;
    case kGetInfoCommand:
        OpenGetInfoWindow();
        break;
    case kInvertCommand:
        InvertCommand(GetCurrentEventKeyModifiers());
        break;
    default:
        CBetterDocument::DoCommand(command);
        break;
    }
}

void CBenchMainDocument::UpdateMenus()
{
    CBetterDocument::UpdateMenus();
    if (gBartender && GetLayerManager()->CountLayers() > 0) {
        gBartender->EnableCmd(kSaveAsMultipleCommand);
        gBartender->EnableCmd(kInvertCommand);
    }
    if (gBartender)
        gBartender->EnableCmd(kGetInfoCommand);
}

void CBenchMainDocument::DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event)
{
    try {
        BroadcastChange(kKeyTyped, reinterpret_cast<void*>(intptr_t(UInt8(theChar))));
        long modifiers = event ? event->modifiers : 0;
        BroadcastChange(kKeyWithModifiers, reinterpret_cast<void*>(intptr_t((modifiers << 16) | UInt8(theChar))));
        CBetterDocument::DoKeyDown(theChar, keyCode, event);
    } catch (const CException& failure) {
        if (failure.error != userCanceledErr)
            throw;
    }
}
