/*
 * Holds one layer's pixels with their depth, type and drawing settings, and can put off reading
 * the pixels until they are needed. Constructors build the image at once or note its place in the
 * file; drawing passes and depth changes then fetch it through GetDeferredImage. Pixel work runs
 * between a Prepare call and FinishDrawing, which nest through drawCount and do their real work at
 * the outermost level. The fields itsImage, depth and imageTypeCode describe the same image, so
 * code that changes one brings the others into line. Dependants hear of changes through
 * broadcasts.
 */
#include "image/CLayer.h"

#include "foundation/CFile.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CHandleStream.h"
#include "foundation/CStringVariable.h"
#include "foundation/CTimeStamp.h"
#include "foundation/CVariableList.h"
#include "foundation/CanFailAllocation.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/GraphicsUtilities.h"
#include "foundation/Preferences.h"
#include "foundation/StreamMakers.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CDeferredImageSource.h"
#include "image/CDensityCalibration.h"
#include "image/CGWLocker.h"
#include "image/CImageView.h"
#include "image/CKeptFileBlocks.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "image/DeepPictureComments.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/quickdraw/PictureUtilities.h"
#include "toolbox/storage/MacMemory.h"
#include "views/BusyCursors.h"
#include "views/CDocument.h"
#include "views/CDrawingEnvironment.h"
#include "views/CView.h"

#include <algorithm>
#include <cstring>

Handle gNewWinPrefsH = nullptr;

namespace {

// The new-window record is read once; the preferences dialog replaces the handle when the record changes.
void LoadNewWindowPrefs()
{
    // The flag allows one attempt only: if the record cannot be read, later calls do not try
    // again. A handle that is already set is kept.
    static bool loaded = false;
    if (loaded || gNewWinPrefsH)
        return;
    loaded = true;
    gNewWinPrefsH = GetDescribedPref(kNewWindowPrefDescriptor, kUserPrefLevel);
}

} // namespace

namespace {

const RGBColor kBlack = { 0, 0, 0 };
const RGBColor kWhite = { 0xFFFF, 0xFFFF, 0xFFFF };
const short kMaxLayerName = 127;

// Transfer modes a layer is drawn with.
enum : short { kModeCopy = 0, kModeOr = 1, kModeBlend = 32, kModeTransparent = 36 };

// These ids are 32 plus the depth, the sum MakeGWorld uses to fetch a grey table: 33, 34, 36 and
// 40 stand for 1, 2, 4 and 8 bits.
bool IsSystemGreyTable(long id)
{
    return id == 33 || id == 34 || id == 36 || id == 40;
}

bool IsDeepTypeCode(unsigned long code)
{
    return code >= 9 && code <= 16;
}

// Memory for a new image comes from the heap only, never from the reserve, and the allocation is marked critical.
class ImageAllocationScope {
public:
    // SetAllocation answers the setting it replaces, which the destructor puts back. As the scope
    // ends on exceptions too, a failed image allocation does not leave the changed setting behind.
    ImageAllocationScope()
        : oldAllocation(SetAllocation(false))
    {
        SetCriticalOperation(true);
    }
    ~ImageAllocationScope()
    {
        SetCriticalOperation(false);
        SetAllocation(oldAllocation);
    }
    ImageAllocationScope(const ImageAllocationScope&) = delete;
    ImageAllocationScope& operator=(const ImageAllocationScope&) = delete;

private:
    Boolean oldAllocation;
};

// Decides which image class MakeGWorld builds from a picture. A picture that cannot be examined
// counts as having no deep data and so becomes an ordinary CGWorld.
bool PictureHasDeepData(PicHandle picture)
{
    PictInfo info {};
    if (GetPictInfo(picture, &info, recordComments, 0, 0, 0) != noErr || !info.commentHandle)
        return false;
    bool deep = false;
    // The number of entries comes from the handle's size: a CommentSpec is two 16-bit fields, so
    // 12 bytes hold three of them.
    long count = GetHandleSize(reinterpret_cast<Handle>(info.commentHandle)) / long(sizeof(CommentSpec));
    for (long i = 0; i < count; ++i) {
        const CommentSpec& spec = (*info.commentHandle)[i];
        if (spec.count > 0 && (spec.ID == kDeepDataCommentOld || spec.ID == kDeepDataComment))
            deep = true;
    }
    DisposeHandle(reinterpret_cast<Handle>(info.commentHandle));
    return deep;
}

void ReferenceVariableClasses()
{
    _TCLForceReferenceCVariableList();
    _TCLForceReferenceCFloatVariable();
    _TCLForceReferenceCStringVariable();
}

} // namespace

// Grey and colour images of the same depth get different codes: 8 bits give 5 when grey and 6 in
// colour, and 16 bits give 16 or 7. Depths 9 to 14 are their own code, and 0 means that the depth
// has no code.
unsigned long GetQuorvexType(short depth, bool grey)
{
    switch (depth) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 4:
        return grey ? 3 : 4;
    case 8:
        return grey ? 5 : 6;
    case 15:
        return 7;
    case 16:
        return grey ? 16 : 7;
    case 32:
        return 8;
    default:
        return depth >= 9 && depth <= 14 ? (unsigned long)depth : 0;
    }
}

// The requested depth may carry kGreyDepthFlag, and 0 asks for the default. A constructor that
// throws gets no destructor call for its own class, so the catch block has to free what was made
// so far; the other constructors that build an image do the same.
CLayer::CLayer(CLayerManager* manager, short type, short requestedDepth)
    : CBureaucrat(manager)
{
    layerType = type;
    depth = requestedDepth;
    try {
        InitLayerCommon();
        // The flag is read after InitLayerCommon, which may add it with a default depth, and
        // before it is stripped, since MakeGWorld needs the plain number of bits.
        Boolean grey = (depth & kGreyDepthFlag) != 0;
        depth &= ~kGreyDepthFlag;
        MakeGWorld(grey);
    } catch (...) {
        DisposeOwned();
        throw;
    }
}

CLayer::CLayer(CLayerManager* manager, short type, BitMap* source)
    : CBureaucrat(manager)
{
    FailIfNull(source);
    layerType = type;
    // Zero is only a placeholder that lets InitLayerCommon run; the real depth is taken from the
    // finished image.
    depth = 0;
    try {
        InitLayerCommon();
        MakeGWorld(source);
        depth = itsImage->GetDepth();
        thumbnailStale = true;
        RecalImageType();
    } catch (...) {
        DisposeOwned();
        throw;
    }
}

CLayer::CLayer(CLayerManager* manager, short type, PicHandle picture)
    : CBureaucrat(manager)
{
    FailIfNull(picture);
    layerType = type;
    depth = 0;
    try {
        InitLayerCommon();
        MakeGWorld(picture);
        thumbnailStale = true;
        RecalImageType();
    } catch (...) {
        DisposeOwned();
        throw;
    }
}

CLayer::CLayer(CLayerManager* manager, short type, unsigned long param1, unsigned long param2, long index)
    : CBureaucrat(manager)
{
    layerType = type;
    depth = 0;
    InitLayerCommon();
    // This has to follow InitLayerCommon, which would otherwise mask the marker value or replace
    // it with a default. GetLayerDepth later recognises it and loads the image.
    depth = kDepthNotRead;
    SetDeferredPlace(param1, param2, index);
}

CLayer::CLayer(CLayerManager* manager, const CLayer* copyLayer, CropParam crop)
    : CBureaucrat(manager)
{
    QX_ASSERT(copyLayer);
    // The source is not const in practice, because opening a pass on it may first read its
    // deferred image.
    CLayer* source = const_cast<CLayer*>(copyLayer);
    layerType = source->layerType;
    depth = 0;
    try {
        InitLayerCommon();
        std::memcpy(layerName, source->layerName, size_t(source->layerName[0]) + 1);
        if (source->PrepareToDrawFromImage()) {
            try {
                itsImage = source->itsImage->Clone(nullptr);
                Rect frame;
                GetLayerBounds(&frame);
                CropLayer(crop, &frame);
            } catch (...) {
                // The source's pass is closed on failure as well, otherwise its drawCount would
                // stay raised and its image locked.
                source->FinishDrawing();
                throw;
            }
            source->FinishDrawing();
        }
        // If the source had no image to prepare, nothing was cloned and the copy fails here rather
        // than living on without pixels.
        FailIfNull(itsImage);
        depth = itsImage->GetDepth();
        RecalImageType();
    } catch (...) {
        DisposeOwned();
        throw;
    }
}

CKeptFileBlocks& CLayer::KeptFileBlocks()
{
    if (!keptBlocks)
        keptBlocks = std::make_unique<CKeptFileBlocks>();
    return *keptBlocks;
}

CLayer::~CLayer()
{
    // Dependants are told first, while the layer still has its image and data. DisposeOwned comes
    // last because the manager is still handed the layer in between.
    BroadcastChange(kLayerDeleted, nullptr);
    if (CLayerManager* manager = GetManager()) {
        try {
            manager->RemoveLayer(this, true);
        } catch (...) {
            // The layer goes whatever its image does; a failed load only means there is nothing to keep.
        }
    }
    DisposeOwned();
}

// Shared by the destructor and the constructors' catch blocks, so it must cope with a half-built
// layer. Pointers are nulled after disposal, which makes a second call do nothing.
void CLayer::DisposeOwned()
{
    delete itsImage;
    itsImage = nullptr;
    if (itsThumbnail)
        KillPicture(itsThumbnail);
    itsThumbnail = nullptr;
    delete itsTimeStamp;
    itsTimeStamp = nullptr;
    if (itsUserData) {
        itsUserData->DisposeItemsSafely();
        delete itsUserData;
        itsUserData = nullptr;
    }
    delete itsDensityCalibration;
    itsDensityCalibration = nullptr;
}

// The cast is unchecked and relies on each constructor passing a CLayerManager as supervisor. The
// result can be null, and callers test for that.
CLayerManager* CLayer::GetManager() const
{
    return static_cast<CLayerManager*>(itsSupervisor);
}

// The constructor must have set layerType and depth beforehand, as both steer the choice below. A
// marker layer gets one bit whatever was requested.
void CLayer::InitLayerCommon()
{
    CLayerManager* manager = GetManager();
    delete itsTimeStamp;
    itsTimeStamp = new CTimeStamp;
    delete itsDensityCalibration;
    itsDensityCalibration = new CDensityCalibration;
    itsPanorama = manager ? manager->GetPanorama() : nullptr;

    if (layerType == kMarkerLayer)
        depth = 1;
    else if ((depth & 0x7F) == 0)
        depth = short(ChooseDefaultDepth() | (depth & kGreyDepthFlag));
    else
        depth = short(depth & (0x7F | kGreyDepthFlag));
}

// The layer type decides first, then the new-window record, and last the main screen. The result
// may carry kGreyDepthFlag, so callers have to strip it before using the number as a depth.
short CLayer::ChooseDefaultDepth() const
{
    if (layerType == kOneBitLayer)
        return 1;
    if (layerType > kMarkerLayer || layerType < 0)
        return 8;
    short chosen = 0;
    long table = 0;
    LoadNewWindowPrefs();
    // The two 16-bit values lie at offsets 6 and 8, so the record must have at least 8 + 2 = 10
    // bytes to be read.
    if (gNewWinPrefsH && GetHandleSize(gNewWinPrefsH) >= 10) {
        chosen = toolbox::LoadSignedHost16(*gNewWinPrefsH + 6);
        table = toolbox::LoadSignedHost16(*gNewWinPrefsH + 8);
    }
    if (chosen == 0) {
        chosen = GetScreenDepth();
        GDHandle main = GetMainDevice();
        table = 0;
        // A table loaded by GetCTable has its resource ID as its seed, so the seed can be compared
        // with the same ids as the preference value.
        if (main && (**main).gdPMap && (**(**main).gdPMap).pmTable)
            table = (**(**(**main).gdPMap).pmTable).ctSeed;
    }
    Boolean grey = chosen <= 8 && IsSystemGreyTable(table);
    return short(chosen | (grey ? kGreyDepthFlag : 0));
}

// Depths 9 to 14 exist only as deep grey. Sixteen bits are ambiguous: they mean deep grey when
// grey is asked for or the type code is already 16, and ordinary colour otherwise.
Boolean CLayer::WantsDeepImage(Boolean grey) const
{
    if (depth >= 9 && depth <= 14)
        return true;
    return depth == 16 && (grey || imageTypeCode == 16);
}

void CLayer::RecalImageType()
{
    if (itsImage) {
        short imageDepth = itsImage->GetDepth();
        long info = GetColourInfo();
        bool deep = dynamic_cast<CDeepGrayGWorld*>(itsImage) != nullptr;
        // A deep image reports its number of grey bits as colour info, and that is the layer's
        // depth rather than the depth of its pixel map. With info 12, depth and imageTypeCode both
        // become 12.
        depth = deep ? short(info) : imageDepth;
        imageTypeCode = UInt32(GetQuorvexType(depth, info == 36 || info == 40 || deep));
    }
    // Marker layers and one-bit images go together, so the layer type follows the image. Turning
    // into a marker here does not lead to another depth change, since SetLayerType converts only
    // when the depth is not 1.
    if (layerType == kMarkerLayer && depth != 1)
        SetLayerType(kImageLayer);
    else if (layerType == kImageLayer && depth == 1)
        SetLayerType(kMarkerLayer);
}

long CLayer::GetColourInfo() const
{
    if (itsImage) {
        if (layerType == kMarkerLayer && itsImage->GetDepth() == 1)
            return 1;
        return itsImage->GetColourInfo();
    }
    // Without an image the answer comes from the stored settings. Sixteen bits that are not deep
    // grey are reported as 15, which keeps them apart from 16-bit grey.
    if (depth == 16 && !IsDeepTypeCode(imageTypeCode))
        return 15;
    return depth;
}

// May load the image when the depth is still unknown. The answer -1 means that it could not be
// had, and SetLayerDepth tests for exactly that value.
short CLayer::GetLayerDepth()
{
    if (depth != kDepthNotRead)
        return depth;
    if (!PrepareToDrawFromImage())
        return -1;
    short result = depth != kDepthNotRead ? depth : itsImage ? itsImage->GetDepth() : depth;
    FinishDrawing();
    return result;
}

Boolean CLayer::IsDeepGreyscaleLayer()
{
    // A type code of 0 means not known yet. The pass is opened and closed at once, just to have
    // the image read and its type set.
    if (imageTypeCode == 0 && PrepareToDrawFromImage())
        FinishDrawing();
    return IsDeepTypeCode(imageTypeCode);
}

// Settings.

void CLayer::SetLayerName(ConstStr255Param name)
{
    // Compared as it would be stored, so that a long name given again counts as the same name.
    unsigned char length = std::min<unsigned char>(name[0], kMaxLayerName);
    if (length == layerName[0] && std::memcmp(name + 1, layerName + 1, length) == 0)
        return;
    // The lock is tested after the comparison, so giving a locked layer the name it already has
    // does not fail.
    if (IsLocked())
        Failure(kErrLayerLocked, 0);
    layerName[0] = length;
    std::memcpy(layerName + 1, name + 1, length);
    BroadcastChange(kLayerNameChanged, this);
}

void CLayer::SetLayerName(const CBetterString& name)
{
    Str255 text;
    name.GetPStr(text);
    SetLayerName(static_cast<ConstStr255Param>(text));
}

void CLayer::GetLayerName(Str255 name) const
{
    std::memcpy(name, layerName, size_t(layerName[0]) + 1);
}

void CLayer::GetLayerName(CBetterString& name) const
{
    name = CBetterString(static_cast<ConstStr255Param>(layerName));
}

void CLayer::SetLayerType(short type)
{
    // Asking for the present type returns before the lock test, so it succeeds on a locked layer
    // and broadcasts nothing.
    if (type == layerType)
        return;
    if (IsLocked())
        Failure(kErrLayerLocked, 0);
    if ((type == kMarkerLayer || type == 14) && IsDeepGreyscaleLayer())
        Failure(kErrLayerTypeChange, 0);
    // The new type is stored before the depth changes, because RecalImageType runs inside
    // SetLayerDepth and compares the two. With the marker type in place and one bit reached, it
    // finds nothing more to change.
    layerType = type;
    if (type == kMarkerLayer) {
        opacity = 100;
        SetLayerTransparency(false);
        if (depth != 1)
            SetLayerDepth(1, nullptr, true, false);
    }
    thumbnailStale = true;
    BroadcastChange(kLayerTypeChanged, this);
}

void CLayer::SetMarkerColour(const RGBColor* colour)
{
    if (layerType != kMarkerLayer || !colour)
        return;
    markerColour = *colour;
    thumbnailStale = true;
    BroadcastChange(kLayerMarkerColourChanged, this);
}

// For a marker layer only the transparency flag counts. For other layers transparency wins over
// opacity: an opacity of 60 gives the blend mode, but the transparent mode if the flag is also
// set.
short CLayer::ModeForSettings() const
{
    if (layerType == kMarkerLayer)
        return transparent ? kModeOr : kModeCopy;
    if (transparent)
        return kModeTransparent;
    return opacity == 100 ? kModeCopy : kModeBlend;
}

void CLayer::SetLayerOpacity(short percent)
{
    if (layerType == kMarkerLayer)
        return;
    // Values outside the range are pinned, so 140 becomes 100 and -5 becomes 0. Setting an opacity
    // also ends transparency, as the two share one transfer mode.
    opacity = std::clamp<short>(percent, 0, 100);
    SetLayerTransparency(false);
    // SetLayerTransparency works out the mode only when its flag changes, so a new opacity alone
    // needs this line.
    transferMode = ModeForSettings();
}

void CLayer::SetLayerTransparency(Boolean flag)
{
    if ((flag != 0) != transparent) {
        transparent = flag != 0;
        transferMode = ModeForSettings();
    }
    // Both broadcasts go out even when the flag stays the same. SetLayerOpacity depends on this to
    // announce its own change.
    BroadcastChange(kLayerTransparencyChanged, this);
    BroadcastChange(kLayerImageChanged, this);
}

Boolean CLayer::IsOpaque() const
{
    if (layerType == kMarkerLayer)
        return transferMode == kModeCopy;
    return opacity == 100 && !transparent;
}

// The pointer is stored without deleting the one before it, so the caller has to deal with the
// earlier image. The new one belongs to the layer and goes in DisposeOwned. Null detaches the
// image silently, leaving depth and type code as they were.
void CLayer::SetLayerImage(CGWorld* image)
{
    itsImage = image;
    if (!image)
        return;
    RecalImageType();
    BroadcastChange(kLayerImageChanged, nullptr);
    BroadcastChange(kLayerDepthChanged, nullptr);
}

void CLayer::SetFlag(UInt16 flag, Boolean on, long code)
{
    // The old state is read before the change so that the manager hears only of real changes in
    // selection. Dependants get the broadcast each time, even for a flag that was already set.
    const Boolean was = (flags & flag) != 0;
    flags = on ? UInt16(flags | flag) : UInt16(flags & ~flag);
    if (flag == kLayerSelectedFlag && was != (on != 0))
        if (CLayerManager* manager = GetManager())
            manager->LayerSelectionChanged(this, on);
    BroadcastChange(code, this);
}

void CLayer::Lock()
{
    SetFlag(kLayerLockedFlag, true, kLayerLocked);
}

void CLayer::Unlock()
{
    SetFlag(kLayerLockedFlag, false, kLayerUnlocked);
}

void CLayer::Select()
{
    SetFlag(kLayerSelectedFlag, true, kLayerHilited);
}

void CLayer::Deselect()
{
    SetFlag(kLayerSelectedFlag, false, kLayerUnhilited);
}

Boolean CLayer::IsTopLayer() const
{
    CLayerManager* manager = GetManager();
    return manager && manager->GetTopLayer() == this;
}

Boolean CLayer::IsTimeBaseLayer() const
{
    CLayerManager* manager = GetManager();
    return manager && manager->GetTimeBaseLayer() == this;
}

void CLayer::TimestampChanged()
{
    BroadcastChange(kLayerTimeChanged, this);
}

Boolean CLayer::LayerVisible() const
{
    CLayerManager* manager = GetManager();
    if (!manager)
        return false;
    long position = manager->GetLayerPosition(this);
    long top = manager->GetLayerPosition(manager->GetTopLayer());
    long count = manager->CountLayersToDraw();
    // The drawn layers are a run of positions starting at the top layer. With the top at 3 and two
    // layers to draw, positions 3 and 4 are visible and 5 is not.
    return position > 0 && top <= position && position < top + count;
}

void CLayer::GetLayerBounds(Rect* bounds) const
{
    // Without a panorama the bounds are empty, which MakeGWorld turns into a failure rather than
    // an empty image.
    if (itsPanorama)
        itsPanorama->GetImageSrcFrame(bounds);
    else
        *bounds = { 0, 0, 0, 0 };
}

long CLayer::GetMemUsage() const
{
    return itsImage ? itsImage->GetImageMemSize() : 0;
}

Boolean CLayer::ImageAvailable() const
{
    return itsImage && itsImage->InMemory();
}

PixMapHandle CLayer::GetLayerPixmap() const
{
    return itsImage ? itsImage->GetPixMap(false) : nullptr;
}

// Depth.

void CLayer::SetLayerDepth(short newDepth, CTabHandle colours, Boolean remap, Boolean dither)
{
    if (IsLocked())
        Failure(kErrLayerLocked, 0);
    CTabHandle optimum = nullptr;
    // A negative depth without a table asks for the optimum one: -8 means 8 bits with the table
    // from GetOptimumCTable. That table belongs to this method and is disposed on success and on
    // failure, while a table passed in stays the caller's.
    if (newDepth < 0 && !colours) {
        newDepth = short(-newDepth);
        optimum = GetOptimumCTable(newDepth);
        colours = optimum;
    }
    try {
        // An image that cannot be had keeps the layer's "not read yet" depth.
        short current = GetLayerDepth();
        if (current != -1)
            depth = current;
        bool changed = newDepth != current;
        GetDeferredImage();
        QX_ASSERT(itsImage);
        // At an unchanged depth only the colours are replaced, and the density calibration is
        // kept. A real depth change clears it further down.
        if (!changed) {
            if (colours)
                itsImage->SetColours(colours, remap);
        } else {
            itsImage->SetDepth(newDepth, colours, dither);
            depth = newDepth;
        }
        RecalImageType();
        if (changed)
            itsDensityCalibration->clear();
        thumbnailStale = true;
        BroadcastChange(kLayerDepthChanged, this);
    } catch (...) {
        if (optimum)
            DisposeCTable(optimum);
        throw;
    }
    if (optimum)
        DisposeCTable(optimum);
}

void CLayer::SetLayerDepthFromQuorvexType(unsigned long code, CTabHandle colours, Boolean remap, Boolean dither)
{
    // A locked layer keeps its depth on every path, the deep grey ones included.
    if (IsLocked())
        Failure(kErrLayerLocked, 0);
    short target;
    bool toDeep = false;
    // This reverses GetQuorvexType. Codes 3 and 4 share 4 bits and codes 5 and 6 share 8; the
    // difference between grey and colour is taken up again below when a deep image is converted
    // back.
    switch (code) {
    case 1:
        target = 1;
        break;
    case 2:
        target = 2;
        break;
    case 3:
    case 4:
        target = 4;
        break;
    case 5:
    case 6:
        target = 8;
        break;
    case 7:
        target = 15;
        break;
    case 8:
        target = 32;
        break;
    default:
        // Only the deep grey codes remain meaningful; anything else would ask for an impossible image.
        if (code < 9 || code > 16)
            Failure(paramErr, 0);
        target = short(code);
        toDeep = true;
        break;
    }
    bool nowDeep = IsDeepGreyscaleLayer();
    // Four routes follow from the present and the wanted kind. Deep to deep changes the number of
    // bits in the existing image, a change of kind goes through ReplaceImage, and ordinary to
    // ordinary is left to SetLayerDepth.
    if (nowDeep && toDeep) {
        CLayerLocker locker(this, true);
        if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(itsImage)) {
            deep->SetBitsDepth(target, true);
            if (colours)
                deep->SetColours(colours, remap);
        }
        RecalImageType();
    } else if (nowDeep) {
        // The grey codes keep a grey table on the way back from deep grey.
        bool grey = code == 3 || code == 5;
        SwitchDeepGreyToStd(short(grey ? target | kGreyDepthFlag : target), colours, remap, dither);
    } else if (toDeep) {
        SwitchStdToDeepGrey(target, colours, remap, dither);
    } else {
        SetLayerDepth(target, colours, remap, dither);
    }
    RecalImageType();
    // Unlike SetLayerDepth, this clears the calibration even if the depth turns out the same.
    itsDensityCalibration->clear();
    thumbnailStale = true;
    BroadcastChange(kLayerDepthChanged, this);
}

void CLayer::SwitchStdToDeepGrey(short newDepth, CTabHandle colours, Boolean remap, Boolean dither)
{
    if (IsDeepGreyscaleLayer())
        return;
    // A marker layer is tied to one bit, so it becomes an image layer before it gets a deeper
    // image.
    if (layerType == kMarkerLayer)
        SetLayerType(kImageLayer);
    ReplaceImage(newDepth, true, colours, remap, dither, true);
}

void CLayer::SwitchDeepGreyToStd(short newDepth, CTabHandle colours, Boolean remap, Boolean dither)
{
    if (!IsDeepGreyscaleLayer())
        return;
    ReplaceImage(newDepth, (newDepth & kGreyDepthFlag) != 0, colours, remap, dither, false);
}

// Works as a swap that can be undone: the old image is kept until the new one is complete, and a
// failure restores image, locks, depth and type code. The grey flag may still be part of newDepth.
void CLayer::ReplaceImage(
    short newDepth, Boolean grey, CTabHandle colours, Boolean remap, Boolean dither, Boolean toDeep)
{
    CLayerLocker locker(this, true);
    CGWorld* old = itsImage;
    short oldDepth = depth;
    UInt32 oldType = imageTypeCode;
    short locks = 0;
    // Cleared so that the catch block deletes only a new image. If MakeGWorld itself fails, it
    // deletes null and the old image is put back.
    itsImage = nullptr;
    try {
        depth = short(newDepth & ~kGreyDepthFlag);
        MakeGWorld(grey);
        // The new image takes over the old one's pixel locks, so that the open pass stays balanced.
        while (old->GetLockCount() > 0) {
            old->Unlock();
            ++locks;
        }
        if (colours) {
            if (!toDeep || old->GetDepth() == 8)
                old->SetColours(colours, remap);
            itsImage->SetColours(colours, remap);
        }
        for (short n = 0; n < locks; ++n)
            itsImage->Lock();
        if (toDeep)
            itsImage->Clear();
        itsImage->Copy(old, dither ? kDitherCopyBit : 0);
        if (toDeep)
            static_cast<CDeepGrayGWorld*>(itsImage)->GWorldToDeepBuffer();
    } catch (...) {
        delete itsImage;
        itsImage = old;
        for (short n = 0; n < locks; ++n)
            old->Lock();
        depth = oldDepth;
        imageTypeCode = oldType;
        throw;
    }
    delete old;
    RecalImageType();
}

// Making images.

void CLayer::MakeGWorld(Boolean grey)
{
    Rect bounds;
    GetLayerBounds(&bounds);
    MakeGWorld(grey, bounds);
}

void CLayer::MakeGWorld(Boolean grey, Rect bounds)
{
    // Empty bounds and bounds outside the permitted range fail before memory is requested. A right
    // or bottom edge equal to the limit is still accepted.
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top)
        Failure(kErrImageBoundsEmpty, 0);
    short limit = CGWorld::GetMaximumImageDimension();
    if (bounds.left < 0 || bounds.top < 0 || bounds.right > limit || bounds.bottom > limit)
        Failure(kErrImageBoundsRange, 0);
    // Grey images of up to 8 bits get the system's grey table, so depth 8 asks for id 40. The
    // table is only lent to the image constructor and is disposed here on both ways out.
    CTabHandle colours = grey && depth <= 8 ? GetCTable(short(depth + 32)) : nullptr;
    bool deep = WantsDeepImage(grey);
    CGWorld* image = nullptr;
    try {
        ImageAllocationScope scope;
        if (deep)
            image = new CDeepGrayGWorld(&bounds, depth, nullptr, 0);
        else
            image = new CGWorld(&bounds, depth, colours, 0);
    } catch (...) {
        if (colours)
            DisposeCTable(colours);
        throw;
    }
    imageTypeCode = UInt32(GetQuorvexType(depth, grey || deep));
    if (colours)
        DisposeCTable(colours);
    FailIfNull(image);
    // Set last, so a failed allocation leaves itsImage as it was. An earlier image is not deleted
    // here; ReplaceImage, for one, holds on to it for its copy.
    itsImage = image;
}

void CLayer::MakeGWorld(PicHandle picture)
{
    depth = 32;
    CGWorld* image;
    bool deep = PictureHasDeepData(picture);
    {
        ImageAllocationScope scope;
        if (deep)
            image = new CDeepGrayGWorld(picture);
        else
            image = new CGWorld(picture);
    }
    FailIfNull(image);
    // The provisional 32 is replaced by what the picture produced: the number of grey bits for a
    // deep image, the pixel depth for others.
    depth = deep ? static_cast<CDeepGrayGWorld*>(image)->GetBitsDepth() : image->GetDepth();
    itsImage = image;
    long info = image->GetColourInfo();
    imageTypeCode = UInt32(GetQuorvexType(depth, info == 36 || info == 40 || deep));
}

void CLayer::MakeGWorld(BitMap* source)
{
    short sourceDepth = 1;
    CTabHandle colours = nullptr;
    // The high bit of rowBytes marks a PixMap passed as a BitMap. Only then do the pixelSize and
    // pmTable fields exist; a plain BitMap is one bit deep and has no table.
    if (source->rowBytes & 0x8000) {
        const PixMap* map = reinterpret_cast<const PixMap*>(source);
        sourceDepth = map->pixelSize;
        colours = map->pmTable;
    }
    const Rect& from = source->bounds;
    // The new image starts at the origin whatever the source's position: a source from 10 to 60
    // across becomes 0 to 50.
    Rect bounds = { 0, 0, short(from.bottom - from.top), short(from.right - from.left) };
    CGWorld* image;
    {
        ImageAllocationScope scope;
        image = new CGWorld(&bounds, sourceDepth, colours, 0);
    }
    FailIfNull(image);
    itsImage = image;
    {
        CGWLocker locker(image, false);
        image->CopyIn(source, &source->bounds, &bounds, kModeCopy, nullptr);
    }
    long info = image->GetColourInfo();
    imageTypeCode = UInt32(GetQuorvexType(sourceDepth, info == 40 || info == 36 || info == 16));
}

// Drawing passes.

Boolean CLayer::PrepareToDrawToImage()
{
    // A nested pass only raises the count. Port, lock and colours were set by the outermost call
    // and stay in force until its FinishDrawing.
    if (drawCount > 0) {
        ++drawCount;
        return true;
    }
    GetDeferredImage();
    if (!itsImage)
        return false;
    itsImage->Lock();
    itsImage->SetPortToGW(&savedPort, &savedDevice);
    RGBForeColor(layerType == kMarkerLayer ? &markerColour : &kBlack);
    RGBBackColor(&kWhite);
    drawCount = 1;
    // Tells FinishDrawing that the pixels may have changed. Read-only passes leave it unset and so
    // cause no broadcast.
    imageWritten = true;
    return drawCount > 0;
}

// Opens a pass for copying out of the layer, with the caller's port staying current. On false the
// count is not raised, so there is no pass to finish.
Boolean CLayer::PrepareToDrawFromImage()
{
    if (drawCount == 0) {
        GetGWorld(&savedPort, &savedDevice);
        GetDeferredImage();
        if (!itsImage)
            return false;
        itsImage->Lock();
        RGBColor fore, back;
        GetCopyBitsColours(&fore, &back);
        // The caller's port is made current again before the colours are set, because CopyBits
        // uses those of the destination port.
        SetGWorld(savedPort, savedDevice);
        RGBForeColor(&fore);
        RGBBackColor(&back);
    }
    ++drawCount;
    return drawCount > 0;
}

Boolean CLayer::IsPrepared() const
{
    return drawCount >= 1 && itsImage && itsImage->InMemory();
}

void CLayer::FinishDrawing()
{
    // A call without an open pass does nothing and cannot drive the count below zero.
    if (drawCount <= 0) {
        drawCount = 0;
        return;
    }
    // After two Prepare calls the first finish takes the count from 2 to 1 and returns; the second
    // reaches 0, unlocks the image and restores the port.
    if (--drawCount > 0)
        return;
    if (itsImage)
        itsImage->Unlock();
    if (savedPort)
        SetGWorld(savedPort, savedDevice);
    if (!imageWritten)
        return;
    imageWritten = false;
    thumbnailStale = true;
    if (itsImage)
        itsImage->SetStatus(dirtyNotCached);
    RecalImageType();
    CView::ForceNextPrepare();
    BroadcastChange(kLayerImageChanged, this);
}

// Makes sure that there is an image if the document's file can supply one. It returns quietly when
// the file is no deferred source or the image is already there, so callers still have to test
// itsImage. A missing panorama or document fails even if the image exists.
void CLayer::GetDeferredImage()
{
    if (!itsPanorama)
        Failure(kErrNoPanorama, 0);
    CBureaucrat* document = itsPanorama->GetSupervisor();
    FailIfNull(document);
    auto* owner = dynamic_cast<CDocument*>(document);
    auto* file = dynamic_cast<CDeferredImageSource*>(owner ? owner->GetFile() : nullptr);
    if (!file || itsImage)
        return;
    SetDisketteCursor();
    CDrawingEnvironment environment;
    // An index of 0 or more names a place in the file, and the file fills the layer. A negative
    // one means that nothing is stored, so a blank image is made.
    if (deferredIndex >= 0) {
        file->ImageDeferredRead(this, deferredParam1, deferredParam2, int(deferredIndex));
    } else {
        // A deferred layer that was never given an index has no stored depth to go by: it gets the default.
        if (depth == kDepthNotRead)
            depth = ChooseDefaultDepth();
        // Grey is worked out before the flag is stripped from depth. It may come from the flag or
        // from a type code set earlier.
        Boolean grey = (depth & kGreyDepthFlag) != 0 || imageTypeCode == 3 || imageTypeCode == 5
            || IsDeepTypeCode(imageTypeCode);
        depth &= ~kGreyDepthFlag;
        MakeGWorld(grey);
        // Clearing a deep image refreshes its display; the file refreshes the display of what it reads.
        CGWLocker locker(itsImage, false);
        itsImage->Clear();
    }
}

// Returns the layer to its deferred state, so that the next pass reads the image again from the
// place still noted. Nothing is saved first, so changes to the pixels are lost. An open pass keeps
// its image.
void CLayer::LetGoOfReadImage(short storedDepth, unsigned long typeCode)
{
    if (drawCount > 0 || !itsImage)
        return;
    delete itsImage;
    itsImage = nullptr;
    depth = storedDepth;
    imageTypeCode = UInt32(typeCode);
}

void CLayer::SetDeferredPlace(unsigned long param1, unsigned long param2, long index)
{
    deferredParam1 = UInt32(param1);
    deferredParam2 = UInt32(param2);
    deferredIndex = SInt32(index);
}

// User data.

void CLayer::AttachUserData(CVariable* variable)
{
    if (!variable)
        Failure(paramErr, 0);
    // The list is made with the first variable, and the manager starts to depend on it then, so
    // layers without user data carry no list.
    if (!itsUserData) {
        itsUserData = new (std::nothrow) CVariableList;
        FailIfNull(itsUserData);
        if (CLayerManager* manager = GetManager())
            manager->DependUpon(itsUserData);
    }
    itsUserData->AddOrReplace(variable);
    variable->SetList(itsUserData);
}

// The variable is taken out of the list but not deleted; it is left to the caller. A layer without
// a list fails.
void CLayer::DetachUserData(CVariable* variable)
{
    if (!variable)
        Failure(paramErr, 0);
    FailIfNull(itsUserData);
    itsUserData->Remove(variable);
    variable->SetList(nullptr);
}

CVariable* CLayer::GetUserDataByName(const CBetterString& name) const
{
    return itsUserData ? itsUserData->FindByName(name, false) : nullptr;
}

// The caller owns the returned handle, and null means that there is no user data. If writing
// fails, the stream is disposed of together with its handle.
Handle CLayer::GetUserDataTagBlockHandle() const
{
    if (!itsUserData)
        return nullptr;
    CHandleStream* stream = NewBetterOutputHandleStream(nullptr);
    FailIfNull(stream);
    try {
        PutObject(*stream, itsUserData);
    } catch (...) {
        stream->DisposeAll();
        throw;
    }
    // The stream's handle starts at its block size and keeps it; the block is only what was written.
    long written = stream->Position();
    // The handle is taken before the stream is deleted and outlives it. MemError has to be read
    // straight after SetHandleSize, before another Memory Manager call replaces its result.
    Handle block = stream->GetStreamHandle();
    delete stream;
    SetHandleSize(block, written);
    if (MemError() != noErr) {
        DisposeHandle(block);
        Failure(memFullErr, 0);
    }
    return block;
}

void CLayer::SetUserDataTagBlockHandle(Handle block)
{
    FailIfNull(block);
    // Reading does not merge: a layer that already has a list refuses the block.
    if (itsUserData)
        Failure(paramErr, 0);
    ReferenceVariableClasses();
    CHandleStream* stream = NewBetterInputHandleStream(block);
    FailIfNull(stream);
    CVariableList* list = nullptr;
    // Set before the read, so that the stream's contents cannot call for objects of classes
    // outside this list.
    stream->SetAllowedClasses(CVariableList::StreamedClasses());
    try {
        GetObject(*stream, list);
    } catch (...) {
        stream->Close();
        delete stream;
        throw;
    }
    stream->Close();
    delete stream;
    FailIfNull(list);
    // The list is installed only once it has been read completely, so a failed read leaves the
    // layer without user data.
    itsUserData = list;
    if (CLayerManager* manager = GetManager())
        manager->DependUpon(itsUserData);
}
