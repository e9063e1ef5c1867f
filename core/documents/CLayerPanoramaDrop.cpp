// The layer panorama as a drop target: each flavour of each dropped item arrives in Drop, in order; flags link
// the flavours of one drop ('LAYF' then 'PICT' make one new layer, 'CRGN' then 'PICT' a floating picture in the
// region).

#include "documents/CBenchMainDocument.h"
#include "documents/CDocumentFiler.h"
#include "documents/CLMDragReceiver.h"
#include "documents/CLayerPanorama.h"
#include "documents/LayerDragRecords.h"
#include "foundation/CRegion.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "image/CGWorld.h"
#include "image/CImageSelection.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/Files.h"
#include "toolbox/ui/Drag.h"
#include "views/BusyCursors.h"
#include "views/CApplication.h"
#include "views/CDragMgrSender.h"

#include <cstring>
#include <memory>

namespace {

enum : OSType {
    // AddDragStuff does not register this one. Drop takes it as the signal to forget the state of
    // an earlier drop.
    kClearFlavour = 'klir',
    kLayerMoveFlavour = 'LMM+',
    kLayerListFlavour = 'LAYR',
    kLayerFlavour = 'LAYF',
    kPictureFlavour = 'PICT',
    kRegionFlavour = 'CRGN',
    kFileFlavour = 'hfs ',
    kClippingFileType = 'clpp'
};

// Whether the last flavour was a layer record whose picture is still to come, and whether the drop began with
// a region that a picture is to fill.
bool fLayerDropped = false;
// These variables are at file scope, so all panoramas share them. The flavours of one drop must
// arrive one after another, with no other drop in between.
bool regionDropped = false;
// The layer the record made: its picture goes into it (found again by id, in case it went meanwhile).
long droppedLayerID = 0;

// Copies the bytes out because a record's fields may sit at addresses not aligned for T. There is
// no bounds check here, so the caller must have tested the size first.
template <class T> T Read(const char* data, long offset)
{
    T value;
    std::memcpy(&value, data + offset, sizeof value);
    return value;
}

// The range is half open: to itself is not read, and an empty range counts as all zero.
bool AllZero(const char* data, long from, long to)
{
    for (long n = from; n < to; ++n) {
        if (data[n] != 0)
            return false;
    }
    return true;
}

struct HandleDisposer {
    void operator()(Handle h) const { DisposeHandle(h); }
};
using HandleOwner = std::unique_ptr<std::remove_pointer_t<Handle>, HandleDisposer>;

} // namespace

void CLayerPanorama::AddDragStuff()
{
    // With a receiver already in place, or no window yet, nothing happens, so repeated calls do
    // not register twice.
    if (itsDragReceiver || !GetMacWindow())
        return;
    itsDragReceiver = new CLMDragReceiver(this);
    for (OSType flavour :
        { kLayerMoveFlavour, kLayerListFlavour, kLayerFlavour, kPictureFlavour, kRegionFlavour, kFileFlavour })
        itsDragReceiver->AddType(flavour);
}

void CLayerPanorama::RemoveDragStuff()
{
    delete itsDragReceiver;
    // Clearing the pointer lets AddDragStuff make a new receiver later and makes a second removal
    // harmless.
    itsDragReceiver = nullptr;
}

short CLayerPanorama::Drop(Point where, OSType flavour, long size, char* data, short itemIndex, short itemCount)
{
    // The clear flavour is exempt since it uses no data. A size of zero passes even with null
    // data; the layer record, layer move and file handlers refuse it by their own size tests.
    if (flavour != kClearFlavour && (size < 0 || (size > 0 && !data)))
        Failure(paramErr, 0);
    switch (flavour) {
    case kClearFlavour:
        fLayerDropped = false;
        regionDropped = false;
        break;
    case kRegionFlavour:
        DropRegion(where, size, data);
        break;
    case kLayerFlavour:
        DropLayerRecord(size, data);
        break;
    case kPictureFlavour:
        DropPicture(where, size, data);
        break;
    case kLayerMoveFlavour:
        DropLayerMove(size, data);
        break;
    case kFileFlavour:
        DropFile(size, data, itemIndex, itemCount);
        break;
    default:
        break;
    }
    // Errors leave through Failure, so the result is noErr for each flavour, including the ones
    // ignored by the default case.
    return noErr;
}

void CLayerPanorama::DropRegion(Point where, long size, const char* data)
{
    // The flattened region is checked whole before anything of it is used.
    CRegion region;
    if (OSErr error = toolbox::RegionFromFlattened(data, size_t(size), region))
        Failure(error, 0);
    Rect box;
    region.GetBounds(&box);
    // Centres the region on the drop point. With where.h 100 and a box from 10 to 50, the shift is
    // 100 - 10 - 20 = 70, and the region then spans 80 to 120.
    region.Offset(where.h - box.left - (box.right - box.left) / 2, where.v - box.top - (box.bottom - box.top) / 2);
    itsSelection->Kill();
    // The conversion has to follow the centring, because where and the region must still be in the
    // same coordinates when the offset is worked out.
    itsSelection->ScreenToSelection(region);
    itsSelection->SetSelection(region);
    regionDropped = true;
    SetCursTool(kRectangleTool);
}

void CLayerPanorama::DropLayerRecord(long size, const char* data)
{
    using namespace layer_record;
    // The size test stands first so that a short record stops the evaluation before any byte is
    // read.
    bool wellFormed = size == kSize && AllZero(data, kZeroFrom1, kZeroTo1) && AllZero(data, kZeroFrom2, kZeroTo2)
        && AllZero(data, kZeroFrom3, kZeroTo3) && data[kLastZero] == 0 && data[kOne] == 1;
    // The name's length byte may not run past the record.
    if (!wellFormed || kName + 1 + UInt8(data[kName]) > kLastZero)
        Failure(paramErr, 0);
    fLayerDropped = true;
    Str255 name;
    // Copies the length byte and the characters, so a name of 5 characters takes 6 bytes. Without
    // the cast to UInt8, a length above 127 could be read as negative.
    std::memcpy(name, data + kName, size_t(UInt8(data[kName])) + 1);
    CLayer* layer
        = itsLayerManager->AddNewLayer(Read<SInt16>(data, kLayerType), Read<SInt16>(data, kDepth), name, true);
    FailIfNull(layer);
    droppedLayerID = layer->GetLayerID();
    layer->SetLayerOpacity(Read<SInt16>(data, kOpacity));
    layer->SetTransferMode(Read<SInt16>(data, kTransferMode));
    RGBColor marker { Read<UInt16>(data, kMarkerColour), Read<UInt16>(data, kMarkerColour + 2),
        Read<UInt16>(data, kMarkerColour + 4) };
    layer->SetMarkerColour(&marker);
    layer->SetLayerTransparency(data[kTransparent] != 0);
}

// What came before decides where the picture goes: into the layer made by a layer record, into the
// selection left by DropRegion, or else into a new rectangle of the picture's size centred on the
// drop point.
void CLayerPanorama::DropPicture(Point where, long size, const char* data)
{
    // The handle belongs to this method and is disposed on each way out, the early return for a
    // layer included.
    HandleOwner copy(NewHandle(size));
    if (!copy)
        Failure(memFullErr, 0);
    std::memcpy(*copy, data, size_t(size));
    auto picture = reinterpret_cast<PicHandle>(copy.get());
    if (fLayerDropped) {
        CLayer* layer = itsLayerManager->FindLayer(droppedLayerID);
        FailIfNull(layer);
        Rect empty { 0, 0, 0, 0 };
        layer->InstallPicture(picture, &empty, 0, nullptr, false, true);
        itsLayerManager->SelectLayer(layer);
        Refresh();
        fLayerDropped = false;
        return;
    }
    Rect frame;
    QDGetPictureBounds(picture, &frame);
    if (!regionDropped) {
        Point centre = where;
        MapPointToImage(&centre, true);
        short pictureWidth = short(frame.right - frame.left);
        short pictureHeight = short(frame.bottom - frame.top);
        Rect placed { short(centre.v - pictureHeight / 2), short(centre.h - pictureWidth / 2), 0, 0 };
        // Bottom and right come from the top left corner plus the full size, so odd sizes lose
        // nothing. A width of 101 centred on 200 gives left 150 and right 251.
        placed.bottom = short(placed.top + pictureHeight);
        placed.right = short(placed.left + pictureWidth);
        itsSelection->Kill();
        itsSelection->SetSelectionRect(&placed);
        SetCursTool(kRectangleTool);
    }
    // Cleared before the buffer is made, so that a failure below cannot leave the flag set for the
    // next picture.
    regionDropped = false;
    itsSelection->MakeFloatBuffer();
    CGWorld* floating = itsSelection->GetFloatingPixels();
    if (!floating) {
        SysBeep(1);
        return;
    }
    Rect size_;
    floating->GetSize(&size_);
    floating->CopyPicture(picture, &size_);
    itsSelection->RefreshSelection(false);
}

void CLayerPanorama::DropLayerMove(long size, const char* data)
{
    if (size != long(sizeof(LayerMoveRecord)))
        Failure(paramErr, 0);
    auto record = Read<LayerMoveRecord>(data, 0);
    // The record carries a raw pointer, which means something only within this process. It is
    // compared and looked up here, and followed only after both tests.
    if (record.source == itsLayerManager)
        Failure(kErrLayerMoveToSameDoc, 0);
    // Only a manager of a document open now is ever used.
    if (!IsLiveLayerManager(record.source))
        Failure(paramErr, 0);
    const_cast<CLayerManager*>(record.source)
        ->MoveSelectedLayersToDocument(itsLayerManager, kCropAskOnce, true, record.copy != 0);
}

void CLayerPanorama::DropFile(long size, const char* data, short itemIndex, short itemCount)
{
    // File type, creator, Finder flags, then the record that locates the file.
    constexpr long kSpecOffset = 10;
    // More data than this is accepted; only the leading part is read. The offset of 10 is 4 bytes
    // of type, 4 of creator and 2 of flags.
    if (size < kSpecOffset + long(sizeof(FSSpec)))
        Failure(paramErr, 0);
    OSType fileType = Read<OSType>(data, 0);
    if (fileType == kClippingFileType)
        return;
    FSSpec spec = Read<FSSpec>(data, kSpecOffset);
    // The name is a Pascal string in a 64 byte array, so its length byte may be at most 63.
    if (spec.name[0] >= sizeof spec.name)
        Failure(paramErr, 0);
    CDocumentFiler* filer = CDocumentFiler::Installed();
    if (!filer)
        return;
    SetWatchCursor();
    filer->DoOpen(
        MFileSpec(spec), fileType, itemCount, itemIndex, gInBackground, CBenchMainDocument::Of(itsLayerManager));
}

// Offers the selection as item 1 in two flavours, region first and picture second, which is the
// order DropRegion and DropPicture need to rebuild it as a floating picture.
short CLayerPanorama::DragToDesktop(Point, Point start, short kind)
{
    Prepare(true);
    CDragMgrSender sender;
    sender.SetHitPoint(start);
    CRegion outline;
    RgnHandle selected = itsSelection->GetSelectionRgn();
    FailIfNull(selected);
    outline = selected;
    // The outline has its own copy by now, so the region handed out by the selection can go.
    DisposeRgn(selected);
    itsSelection->SelectionToScreen(outline);
    HandleOwner flat(NewHandle(0));
    FailIfNull(flat.get());
    FailIfOSErr(OSErr(RgnToHandle(outline, flat.get())));
    sender.AddFlavour(1, flat.get(), kRegionFlavour, 0);
    // The region was flattened above while still whole. Taking away a copy inset by one pixel
    // leaves a thin border, which is what the sender gets as the drag's outline.
    CRegion inner = outline;
    inner.Inset(1, 1);
    outline -= inner;
    sender.AddRegion(outline);
    if (kind != 3) {
        if (PicHandle picture = itsSelection->GetSelectionPicture()) {
            // The picture is disposed as this block ends, before StartDrag runs, so AddFlavour
            // must be done with the handle when it returns.
            HandleOwner owner(reinterpret_cast<Handle>(picture));
            sender.AddFlavour(1, owner.get(), kPictureFlavour, 0);
        }
    }
    sender.StartDrag();
    return 0;
}
