/*
 * Carries one image file between disk and a document's layers, leaving image descriptions and
 * pixel coding to subclasses. Reading goes from OpenDataLoad through ImagesRead, which makes a
 * layer per image and either reads its pixels at once or leaves them to ImageDeferredRead; EndRead
 * then picks up the description and settles layer numbering. Writing goes from OpenDataSave
 * through ImagesWrite to EndWrite, which adds the resources to the temporary file while the safe
 * save is still running; closing then finishes the save. The resource fork is closed before the
 * data file in both directions.
 */
#include "files/CImageDataFile.h"

#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "files/CFileFilter.h"
#include "files/CFileFilterManager.h"
#include "files/FileTypeUtilities.h"
#include "foundation/CRect.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CCalibration.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "image/OffscreenAllocation.h"
#include "image/SpareImageBlock.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CApplication.h"
#include "views/CDrawingEnvironment.h"
#include "views/Scale2Rects.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace {

enum : short {
    kFileStrings = 157,
    kLayerNamePrefix = 14,
    kApplicationNameID = 132,
    kFileApplicationNameID = -16396,
    kDocumentResourceID = 128,
    kPreviewSize = 128,
    kTooManyImagesAlertID = 8203,
    kOpenFirstImagesAnswer = 1
};

// This bit rides on top of the depth given to a new CLayer: 8-bit grey is passed as 0x88, 8-bit
// colour as plain 8.
enum : unsigned char { kGreyRequest = 0x80 };
constexpr short kLayerTypeImage = 1;
constexpr ResType kIconTypes[] = { 'ICN#', 'icl8', 'icl4', 'ics#', 'ics8', 'ics4' };
const unsigned char kNoName[1] = { 0 };
constexpr ScriptCode kSystemScript = -1;

// Images of other classes, and a null pointer, fail the cast and are left alone, so callers need
// not know which kind they hold.
void RefreshDeepImage(CGWorld* image)
{
    if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(image))
        deep->DeepBufferToGWorld();
}

// Zeroes an image's pixel block, as a newly made image has it.
void ZeroPixels(CGWorld* image)
{
    // The master pointer is tested as well as the handle, because a handle can exist with no block
    // behind it.
    Handle pixels = image->GetPixels();
    if (pixels && *pixels)
        std::memset(*pixels, 0, size_t(GetHandleSize(pixels)));
}

Rect SourceFrame(CLayerManager* manager)
{
    Rect frame = { 0, 0, 0, 0 };
    FailIfNull(manager);
    FailIfNull(manager->GetPanorama());
    manager->GetPanorama()->GetImageSrcFrame(&frame);
    return frame;
}

// Makes an off-screen world current for a scope and disposes of it afterwards.
class ScratchWorld {
public:
    // Takes ownership of the world. The current port and device must be saved before SetGWorld
    // replaces them.
    ScratchWorld(GWorldPtr world)
        : mWorld(world)
    {
        GetGWorld(&mSavedPort, &mSavedDevice);
        SetGWorld(world, nullptr);
        mLocked = LockPixels(GetGWorldPixMap(world));
    }
    ~ScratchWorld()
    {
        // The order matters: pixels are unlocked only if the lock succeeded, and the former port
        // comes back before the world is disposed of, so that the current port is never a disposed
        // one.
        if (mLocked)
            UnlockPixels(GetGWorldPixMap(mWorld));
        SetGWorld(mSavedPort, mSavedDevice);
        DisposeGWorld(mWorld);
    }
    ScratchWorld(const ScratchWorld&) = delete;
    ScratchWorld& operator=(const ScratchWorld&) = delete;
    // When this is false the pixels have no memory to draw into, so callers must leave before
    // drawing.
    bool Locked() const { return mLocked; }

private:
    GWorldPtr mWorld;
    CGrafPtr mSavedPort = nullptr;
    GDHandle mSavedDevice = nullptr;
    bool mLocked;
};

} // namespace

CImageDataFile::CImageDataFile(CFileFilter* filter, CSFSizeOption sizeOption)
    : mFilter(filter)
    , mFileType(0)
    , mResFile(0)
    , mSizeOption(sizeOption)
{
    // ImagesRead and ImagesWrite report their progress on stage 1, so a stage has to exist before
    // either runs.
    mProgress.AddStage();
}

CImageDataFile::~CImageDataFile()
{
    // Virtual calls made from a destructor stop at this class, so a subclass's override of
    // CloseResources does not run here.
    CloseResources();
    DoClose(false);
}

void CImageDataFile::Close()
{
    // Comes before the IsOpen test because the resource fork is opened separately and may be open
    // when the data fork is not.
    CloseResources();
    if (!IsOpen())
        return;
    if (IsSafe())
        CloseSafe();
    else
        CBetterDataFile::Close();
}

CFileFilter* CImageDataFile::GetFilter()
{
    return mFilter;
}

CStagedProcess* CImageDataFile::GetProgress()
{
    return &mProgress;
}

void CImageDataFile::SetSizeOption(CSFSizeOption option)
{
    mSizeOption = option;
}

void CImageDataFile::OpenDataSave(const MFileSpec& spec, unsigned long type)
{
    Close();
    SpecifySpec(spec);
    // A new file too is written beside its name and renamed into place when whole.
    OpenSafe();
    SetFileTypeOnDisk(type);
}

void CImageDataFile::OpenDataLoad(const MFileSpec& spec)
{
    // Cleared first, so that a file that does not open leaves no type from an earlier one and
    // GetType falls back on the filter.
    mFileType = 0;
    SpecifySpec(spec);
    Open(fsRdPerm);
    if (IsOpen())
        mFileType = OSType(mSpec.GetType());
}

// The type found on disk wins, then the type the filter saves, then 0 when there is no filter.
OSType CImageDataFile::GetType()
{
    if (mFileType)
        return mFileType;
    return mFilter ? mFilter->GetSavedFileType(nullptr) : 0;
}

void CImageDataFile::OpenResources(unsigned char create)
{
    // A fork that is already open is only made current again; it keeps the permission it was first
    // opened with, whatever create says.
    if (mResFile == 0) {
        MFileSpec file(IsSafe() ? mTempSpec : mSpec);
        FSRef ref = file.GetResolvedFSRef(true);
        ResFileRefNum opened = FSOpenResFile(&ref, create ? fsRdWrPerm : fsRdPerm);
        if (opened == kResFileNotOpened) {
            // Not an error for a reader: mResFile stays 0, and the caller finds out through
            // ResourcesAreOpen.
            if (!create)
                return;
            FSSpec spec = file.GetResolvedFSSpec(true);
            FSpCreateResFile(&spec, gSignature, mFilter ? mFilter->GetSavedFileType(nullptr) : 0, kSystemScript);
            FailIfOSErr(ResError());
            opened = FSOpenResFile(&ref, fsRdWrPerm);
            if (opened == kResFileNotOpened)
                Failure(ResError() ? long(ResError()) : long(resFNotFound), 0);
        }
        mResFile = opened;
    }
    // Needed even when the fork was open before, since another resource file may have become
    // current and Get1Resource and AddResource work on the current one.
    UseResFile(mResFile);
    FailIfOSErr(ResError());
}

bool CImageDataFile::ResourcesAreOpen()
{
    return mResFile != 0;
}

void CImageDataFile::CloseResources()
{
    if (mResFile == 0)
        return;
    CloseResFile(mResFile);
    mResFile = 0;
}

void CImageDataFile::ReadFileHeader()
{
}

bool CImageDataFile::ValidFile()
{
    return true;
}

// The default hooks accept everything and do nothing, so a format overrides just those steps it
// needs.
bool CImageDataFile::StartRead(CLayerManager*)
{
    return true;
}

bool CImageDataFile::StartWrite(CLayerManager*)
{
    return true;
}

bool CImageDataFile::SetSizes(int, int)
{
    return true;
}

bool CImageDataFile::SetImageCount(int)
{
    return true;
}

void CImageDataFile::SetupLayer(CFileImageInfo&, int, CLayer*)
{
}

void CImageDataFile::Attached()
{
}

bool CImageDataFile::CanOpenForRead()
{
    return true;
}

bool CImageDataFile::CanOpenForWrite()
{
    return true;
}

// Reporting does not stop the operation; a caller that must stop raises a Failure of its own
// afterwards.
void CImageDataFile::ReportError(short code)
{
    if (gFileFilterManager)
        gFileFilterManager->ReportError(code, GetName());
}

int CImageDataFile::GetSizes(int* width, int* height)
{
    *width = 0;
    *height = 0;
    const int count = GetImageCount();
    if (count <= 0) {
        ReportError(kFileErrNoImage);
        return 0;
    }
    int sizes = 0;
    for (int i = 0; i < count; ++i) {
        CFileImageInfo info;
        GetImageInfo(&info, i);
        // Each image is compared with the largest width and height so far, not with its neighbour.
        // Sizes 100x100, 50x50, 100x100 count 1, 2, 2, so the answer is 2; images that all share
        // one size give 1.
        if (info.width != *width || info.height != *height)
            ++sizes;
        *width = std::max(*width, int(info.width));
        *height = std::max(*height, int(info.height));
    }
    return sizes;
}

// Codes 0 to 8 index the table and codes 9 to 16 are grey with the code itself as depth: 6 gives
// one sample of 8 bits in colour, 12 gives one grey sample of 12 bits. A code above 16 leaves info
// as it was.
void CImageDataFile::SetImageDepthInfo(CFileImageInfo* info, unsigned long typeCode)
{
    struct Description {
        long samples, depth;
        bool grey;
    };
    static const Description kTypes[] = {
        { 0, 0, false },
        { 1, 1, true },
        { 1, 2, true },
        { 1, 4, true },
        { 1, 4, false },
        { 1, 8, true },
        { 1, 8, false },
        { 3, 16, false },
        { 3, 32, false },
    };
    if (typeCode > 16)
        return;
    // This test also keeps the index inside the table, whose last entry is number 8.
    if (typeCode >= 9) {
        info->samples = 1;
        info->depth = long(typeCode);
        info->grey = true;
        return;
    }
    info->samples = kTypes[typeCode].samples;
    info->depth = kTypes[typeCode].depth;
    info->grey = kTypes[typeCode].grey;
}

void CImageDataFile::StudyLayer(CFileImageInfo& info, CLayer* layer)
{
    layer->GetLayerName(info.name);
    // This depth survives only for type codes above 16; for the others SetImageDepthInfo replaces
    // it on the next line, so the two steps cannot change places.
    info.depth = layer->GetLayerDepth();
    SetImageDepthInfo(&info, layer->GetImageTypeCode());
    Rect bounds;
    layer->GetLayerBounds(&bounds);
    info.width = bounds.right - bounds.left;
    info.height = bounds.bottom - bounds.top;
}

// A name supplied by the format is kept. Otherwise the name is built from the prefix string and
// the index counted from one, so index 0 gets number 1.
void CImageDataFile::NameLayer(CFileImageInfo& info, CLayer* layer, int index)
{
    if (info.name.length() > 0) {
        layer->SetLayerName(info.name);
        return;
    }
    CBetterString name(kFileStrings, kLayerNamePrefix);
    name += long(index + 1);
    layer->SetLayerName(name);
}

CLayer* CImageDataFile::NewLayer(CFileImageInfo& info, CLayerManager* manager, int index)
{
    short depth = short(info.depth | (info.grey ? kGreyRequest : 0));
    // The layer is held by a unique_ptr until it is returned, so a throw while naming it or in
    // SetupLayer deletes it. SetupLayer comes last and can override what was set before it.
    std::unique_ptr<CLayer> layer(new CLayer(manager, kLayerTypeImage, depth));
    NameLayer(info, layer.get(), index);
    SetupLayer(info, index, layer.get());
    return layer.release();
}

CLayer* CImageDataFile::NewDeferredLayer(CFileImageInfo& info, CLayerManager* manager, int index)
{
    // 24-bit images are held at 32 bits per pixel. Since info is a reference, SetupLayer and the
    // caller see 32 too.
    if (info.depth == 24)
        info.depth = 32;
    // The two positions and the index are handed to the layer because ImageDeferredRead gets them
    // back later to find the pixels in the file.
    std::unique_ptr<CLayer> layer(new CLayer(manager, kLayerTypeImage, info.position1, info.position2, index));
    // The mask drops the grey request bit, should info.depth carry it: 0x88 is stored as 8.
    layer->SetStoredDepth(short(info.depth & 0x7F));
    NameLayer(info, layer.get(), index);
    layer->SetLayerOpacity(100);
    layer->SetTransferMode(0);
    layer->SetLayerTransparency(false);
    const RGBColor black = { 0, 0, 0 };
    layer->SetMarkerColour(&black);
    layer->SetLayerID(0);
    SetupLayer(info, index, layer.get());
    return layer.release();
}

CLayer* CImageDataFile::ImageRead(CLayerManager* manager, int index, unsigned char immediate)
{
    CFileImageInfo info;
    // The file's name is only a default, set before GetImageInfo so that the format can replace
    // it. Later images get a number: index 2 ends in 3.
    info.name = GetName();
    if (index > 0) {
        info.name += ' ';
        info.name += long(index + 1);
    }
    GetImageInfo(&info, index);
    std::unique_ptr<CLayer> layer;
    // Without a filter the image is deferred as well; a caller that needs pixels now must pass
    // immediate.
    if ((!mFilter || mFilter->CanDefer()) && !immediate) {
        layer.reset(NewDeferredLayer(info, manager, index));
    } else {
        layer.reset(NewLayer(info, manager, index));
        CGWorld* image = layer->GetImage();
        FailIfNull(image);
        ImageReadImmediate(image, index, info);
    }
    // A provisional number: ImagesRead replaces it with the layer number from the file's own
    // description.
    layer->SetLayerID(index);
    return layer.release();
}

void CImageDataFile::ImagesRead(CLayerManager* manager, unsigned char loadNow)
{
    mProgress.SetStageRange(1, 0, 100);
    const int count = GetImageCount();
    try {
        for (int i = 0; i < count; ++i) {
            std::unique_ptr<CLayer> layer(ImageRead(manager, i, false));
            manager->AddLayer(layer.get());
            // Released only after AddLayer has returned, so that a layer the manager failed to
            // take is still deleted here.
            CLayer* added = layer.release();
            CFileImageInfo info;
            GetImageInfo(&info, i);
            added->SetLayerID(info.layerNumber);
            if (loadNow)
                PassOverLoadedLayer(added);
            // Progress shows images begun, not finished: with four images it reads 0, 25, 50 and
            // 75, and does not reach 100 in this loop.
            mProgress.SetStageProgress(1, long(i) * 100 / count, false);
        }
    } catch (const CException& e) {
        // When the user cancels, the layers added so far stay in the manager and the call returns
        // normally; other errors go on to the caller.
        if (e.error != userCanceledErr)
            throw;
    }
}

void CImageDataFile::ImageReadImmediate(CGWorld* target, int index, CFileImageInfo& info)
{
    CRect bounds;
    target->GetSize(&bounds);
    // An image of the target's own size is read straight into it, which saves the memory of a
    // second image and a copy.
    if (bounds.right - bounds.left == info.width && bounds.bottom - bounds.top == info.height) {
        {
            CGWLocker lock(target, false);
            ImageRead(target, index, info);
        }
        RefreshDeepImage(target);
        return;
    }
    const Rect fileRect = { 0, 0, short(info.height), short(info.width) };
    std::unique_ptr<CGWorld> temporary(target->Clone(&fileRect));
    {
        CGWLocker temporaryLock(temporary.get(), false);
        ImageRead(temporary.get(), index, info);
        CGWLocker lock(target, false);
        // The colours go over before the pixels, so that CopyIn works with the file's colour table
        // already in the target.
        if (temporary->GetColours())
            target->SetColours(temporary->GetColours(), false);
        CRect destination(fileRect);
        // Option 2 scales the file's rectangle to the target, option 3 centres it, and any other
        // value stretches it over the whole target.
        if (mSizeOption == 2)
            destination.ScaleTo(bounds);
        else if (mSizeOption == 3)
            destination.CentreOn(bounds);
        else
            destination = bounds;
        // Scaling or centring may leave part of the target uncovered, which would keep its old
        // pixels; a stretched image covers everything and needs no clearing.
        if (mSizeOption == 2 || mSizeOption == 3)
            target->Clear();
        target->CopyIn(temporary.get(), &fileRect, &destination, srcCopy, nullptr);
    }
    // Both locks have ended with the block above, so the temporary image is no longer locked when
    // it is deleted. Its memory is free before the deep image is refreshed.
    temporary.reset();
    RefreshDeepImage(target);
}

void CImageDataFile::AgreeToOpenFirstImages(long held, long most)
{
    Str255 name, heldText, mostText;
    GetName().GetPStr(name);
    NumToString(held, heldText);
    NumToString(most, mostText);
    ParamText(name, heldText, mostText, nullptr);
    // Every answer but the first button counts as a refusal, including the alert's own failure to
    // appear.
    if (CautionAlert(kTooManyImagesAlertID, nullptr) != kOpenFirstImagesAnswer)
        Failure(kSilentFailure, 0);
}

// A refusal to prepare is treated as lack of memory. FinishDrawing is called only after a
// successful preparation, which keeps the two calls paired.
void CImageDataFile::PassOverLoadedLayer(CLayer* layer)
{
    if (!layer->PrepareToDrawToImage())
        Failure(memFullErr, 0);
    layer->FinishDrawing();
}

void CImageDataFile::ReadFromTrueFile(const std::function<void()>& read)
{
    // Saving the current fork rather than assuming the temporary one lets calls nest: an inner
    // call puts back what the outer one had set.
    const FSIORefNum current = mForkRef;
    mForkRef = GetTrueFileRef();
    ScopeGuard restore([&] { mForkRef = current; });
    read();
}

CGWorld* CImageDataFile::GiveLayerImage(CLayer* layer, const CFileImageInfo& info)
{
    CGWorld* image = layer->GetImage();
    if (image) {
        // The layer keeps the same image object here, so pointers to it stay valid, while its
        // pixel memory is allocated anew.
        image->ReallocPixMap();
    } else {
        // This overwrites the layer's stored depth, which is why ImageDeferredRead notes the old
        // value before calling.
        layer->SetStoredDepth(short(info.depth));
        Rect bounds;
        ImageBoundsFor(layer, info, &bounds);
        layer->MakeGWorld(info.grey, bounds);
        image = layer->GetImage();
    }
    FailIfNull(image);
    return image;
}

void CImageDataFile::ImageBoundsFor(CLayer* layer, const CFileImageInfo&, Rect* bounds)
{
    layer->GetLayerBounds(bounds);
}

void CImageDataFile::ImageDeferredRead(CLayer* layer, unsigned long position1, unsigned long position2, int index)
{
    FailIfNull(layer);
    // Pixels not yet loaded stay in the real file, also while a safe save writes the temporary one.
    ReadFromTrueFile([&] {
        CFileImageInfo info;
        // The positions are filled in before GetImageInfo, so that the format can use them to
        // locate the image.
        info.position1 = position1;
        info.position2 = position2;
        GetImageInfo(&info, index);
        CDrawingEnvironment environment;
        const bool everyPixel = DeferredReadSetsEveryPixel(info);
        // Must be found out before GiveLayerImage, after which the layer has an image in either
        // case.
        const bool unread = layer->GetImage() == nullptr;
        const short storedDepth = layer->GetStoredDepth();
        const unsigned long typeCode = layer->GetImageTypeCode();
        CGWorld* image = nullptr;
        {
            // Exists only around the allocation, so the promise that every pixel will be written
            // covers this image and no later one.
            std::optional<EveryPixelWritten> written;
            if (everyPixel)
                written.emplace();
            image = GiveLayerImage(layer, info);
        }
        try {
            ImageDeferredRead(image, position1, position2, index);
        } catch (...) {
            if (unread) {
                // The layer stays unread, so that every later read meets the file's error again instead of
                // finding a blank image.
                layer->SetLayerImage(nullptr);
                delete image;
                layer->SetStoredDepth(storedDepth);
                layer->SetImageTypeCode(typeCode);
            } else if (everyPixel) {
                // A read that stopped half-way must not leave the pixels of the image whose block this one took.
                ZeroPixels(image);
            }
            throw;
        }
    });
}

bool CImageDataFile::DeferredReadSetsEveryPixel(const CFileImageInfo&)
{
    return false;
}

// The layer version ends here once an image exists. A format can override this one to decode
// directly; by default the description is rebuilt from the positions and the ordinary read is
// used.
void CImageDataFile::ImageDeferredRead(CGWorld* image, unsigned long position1, unsigned long position2, int index)
{
    CFileImageInfo info;
    info.position1 = position1;
    info.position2 = position2;
    GetImageInfo(&info, index);
    ImageReadImmediate(image, index, info);
}

void CImageDataFile::ImageWrite(CLayer* layer, int index)
{
    if (!layer)
        return;
    CLayerLocker lock(layer, false);
    // Fetched after the lock, because a deferred layer has no image until its pixels have been
    // loaded.
    CGWorld* image = layer->GetImage();
    FailIfNull(image);
    CFileImageInfo info;
    StudyLayer(info, layer);
    SetImageInfo(&info, index);
    ImageWrite(image, index, info);
    // Comes last, so that a layer whose writing failed is not listed as written.
    NoteLayerWritten(layer);
}

// Only the highest image number let go matters: if images 1 and 3 were let go, the file must hold
// at least four. With none let go the answer is true.
bool CImageDataFile::HoldsLayersLetGo(const std::vector<WrittenLayer>& written)
{
    int last = -1;
    for (const WrittenLayer& entry : written)
        if (entry.letGo)
            last = std::max(last, entry.image);
    return last < 0 || last < GetImageCount();
}

void CImageDataFile::CloseSafeLeavingClosed()
{
    // During a safe save this fork belongs to the temporary file, so it must be closed before that
    // file is exchanged with the real one.
    CloseResources();
    if (!IsSafe()) {
        Close();
        return;
    }
    // The exchange closes the real file's fork anyway; closed first, it is not opened again afterwards.
    if (mTrueForkRef > 0)
        FSCloseFork(mTrueForkRef);
    mTrueForkRef = -1;
    CloseSafe();
}

void CImageDataFile::NoteLayerWritten(CLayer* layer)
{
    // The number is the count of layers recorded so far, not the list position. For a list of
    // layer, null, layer the images are 0 and 1, although ImageWrite is given indexes 0 and 2.
    mWritten.push_back({ layer, int(mWritten.size()), false });
}

bool CImageDataFile::ReadsBackAsHeld(CLayer*)
{
    return false;
}

// Has to run before the first layer is written, since writing loads the pixels and an unread layer
// then looks like any other. Entries for null items stay marked as not unread.
std::vector<CImageDataFile::LayerBeforeWriting> CImageDataFile::LayersBeforeWriting(CPtrArray<CLayer>* layers)
{
    std::vector<LayerBeforeWriting> before(size_t(layers->GetNumItems()));
    for (long n = 1; n <= layers->GetNumItems(); ++n) {
        CLayer* layer = layers->NthItem(n);
        if (layer && !layer->GetImage() && layer->GetDeferredIndex() >= 0)
            before[size_t(n - 1)] = { true, layer->GetStoredDepth(), layer->GetImageTypeCode() };
    }
    return before;
}

void CImageDataFile::LetGoOfWrittenLayer(CLayer* layer, const LayerBeforeWriting& before)
{
    // The order of the tests matters: a null layer is never marked unread, so it stops at the
    // first one, and back() is reached only when the list has an entry. A layer still being drawn
    // keeps its image.
    if (!before.unread || mWritten.empty() || mWritten.back().layer != layer || layer->GetDrawCount() > 0
        || !layer->GetImage() || !ReadsBackAsHeld(layer))
        return;
    layer->LetGoOfReadImage(before.storedDepth, before.typeCode);
    mWritten.back().letGo = true;
}

void CImageDataFile::ImagesWrite(CPtrArray<CLayer>* layers)
{
    // A save with nothing to write fails before it writes anything, rather than leave an empty file.
    const long count = layers ? layers->GetNumItems() : 0;
    long written = 0;
    for (long n = 1; n <= count; ++n)
        written += layers->NthItem(n) ? 1 : 0;
    if (written == 0) {
        ReportError(kFileErrNoLayerWritten);
        Failure(kErrNothingToSave, 0);
    }
    mWritten.clear();
    const std::vector<LayerBeforeWriting> before = LayersBeforeWriting(layers);
    mProgress.SetStageRange(1, 0, 100);
    for (long n = 1; n <= count; ++n) {
        CLayer* layer = layers->NthItem(n);
        ImageWrite(layer, int(n - 1));
        if (mLetsWrittenLayersGo)
            LetGoOfWrittenLayer(layer, before[size_t(n - 1)]);
        mProgress.SetStageProgress(1, (n - 1) * 100 / count, false);
    }
}

void CImageDataFile::ReadDescription(CLayerManager* manager)
{
    Handle description = Get1Resource('dScR', kDocumentResourceID);
    if (!description)
        return;
    CBenchMainDocument* document = CBenchMainDocument::Of(manager);
    if (document) {
        // SetDescription gets a bare pointer into the handle's block, which must not move if
        // memory is allocated during the call.
        HLock(description);
        document->SetDescription(*description, GetHandleSize(description));
        HUnlock(description);
    }
    ReleaseResource(description);
}

bool CImageDataFile::EndRead(CLayerManager* manager)
{
    if (!manager)
        return true;
    // Reading leaves the file as it was: a file without resources gets none.
    try {
        OpenResources(false);
        if (ResourcesAreOpen())
            ReadDescription(manager);
    } catch (...) {
    }
    CloseResources();
    manager->SetNextLayerID(NextFreeLayerNumber(manager, manager->CountLayers()));
    return true;
}

// With wanted 3 and layers numbered 0, 7 and 2 the answer is 8; with no layers it is wanted
// itself.
long CImageDataFile::NextFreeLayerNumber(CLayerManager* manager, long wanted)
{
    long next = wanted;
    for (CLayer* layer = manager->GetFirstLayer(); layer; layer = manager->GetNextLayer(layer))
        next = std::max(next, long(layer->GetLayerID()) + 1);
    return next;
}

// After success the handle belongs to the resource file, so the caller must release it or detach
// it. It must not already be a resource, because AddResource refuses one.
void CImageDataFile::ReplaceResource(Handle data, ResType type, ResID id)
{
    // RemoveResource takes the old resource out of the file but leaves its memory to the caller,
    // hence the disposal. Without this step two resources would share one type and ID.
    if (Handle old = Get1Resource(type, id)) {
        RemoveResource(old);
        DisposeHandle(old);
    }
    AddResource(data, type, id, kNoName);
    FailIfOSErr(ResError());
    WriteResource(data);
    FailIfOSErr(ResError());
}

void CImageDataFile::WriteDocumentResources(CLayerManager* manager)
{
    CreatePreview(manager, nullptr);
    CreateIcon(manager, nullptr);
    CBenchMainDocument* document = CBenchMainDocument::Of(manager);
    if (document && document->GetCalibration()) {
        if (Handle calibration = document->GetCalibration()->GetCalTagBlock()) {
            ReplaceResource(calibration, 'cali', kDocumentResourceID);
            ReleaseResource(calibration);
        }
    }
    if (document && document->GetDescription()) {
        Handle description = document->GetDescription();
        ReplaceResource(description, 'dScR', kDocumentResourceID);
        DetachResource(description); // the document keeps it
    }
    if (Handle name = reinterpret_cast<Handle>(GetString(kApplicationNameID))) {
        Handle copy = name;
        // The string returned by GetString is itself a resource and cannot be added to another
        // file. HandToHand puts a fresh, independent handle in copy.
        FailIfOSErr(HandToHand(&copy));
        ReplaceResource(copy, 'STR ', kFileApplicationNameID);
        ReleaseResource(copy);
    }
}

bool CImageDataFile::EndWrite(CLayerManager* manager)
{
    if (!manager)
        return true;
    OpenResources(true);
    // The fork is closed when writing a resource fails too, so it does not stay open while the
    // error travels up.
    ScopeGuard close([this] { CloseResources(); });
    WriteDocumentResources(manager);
    return true;
}

void CImageDataFile::CreatePreview(CLayerManager* manager, CLayer* layer)
{
    PicHandle picture = MakePreview(manager, layer, false);
    if (!picture)
        return;
    Handle data = reinterpret_cast<Handle>(picture);
    AddResource(data, 'PICT', UniqueID('PICT'), kNoName);
    if (OSErr err = ResError()) {
        // AddResource failed, so the picture is still ours to free; once it has been added,
        // ReleaseResource frees it instead.
        KillPicture(picture);
        Failure(err, 0);
    }
    WriteResource(data);
    ReleaseResource(data);
}

void CImageDataFile::CreateIcon(CLayerManager* manager, CLayer* layer)
{
    WriteIconSuite(manager, layer);
}

void CImageDataFile::DrawLayers(Rect* source, Rect* destination, CLayer* layer, CLayerManager* manager)
{
    if (layer)
        RenderLayer(destination, true, layer, manager);
    else
        manager->RenderToCurrentPort(source, destination);
}

void CImageDataFile::RenderLayer(Rect* destination, unsigned char, CLayer* layer, CLayerManager* manager)
{
    Rect source = SourceFrame(manager);
    EraseRect(destination);
    layer->Render(&source, destination);
}

void CImageDataFile::RenderLayers(Rect* destination, unsigned char, CLayerManager* manager)
{
    Rect source = SourceFrame(manager);
    const long count = manager->CountLayersToDraw();
    CLayer* top = manager->GetTopLayer();
    if (count < 2 && top && !top->IsOpaque())
        EraseRect(destination);
    // Drawn from the highest number down, so that layer 1 comes last and lies over the others.
    for (long n = count; n >= 1; --n)
        manager->GetNthLayer(n)->Render(&source, destination);
}

PicHandle CImageDataFile::MakePreview(CLayerManager* manager, CLayer* layer, unsigned char fullSize)
{
    Rect source = SourceFrame(manager);
    Rect preview = { 0, 0, kPreviewSize, kPreviewSize };
    if (fullSize)
        preview = source;
    // Only the copy is fitted into the preview frame; source stays unscaled because DrawLayers
    // needs it as the area to draw from.
    Rect scaled = source;
    Scale2Rects(&scaled, &preview);
    GWorldPtr world = nullptr;
    if (OSErr err = MakeSafeGWorld(&world, &preview, fullSize ? 32 : 8, nullptr, true))
        Failure(err, 0);
    // From here the scratch object owns the world, so every way out restores the port and disposes
    // of it.
    ScratchWorld scratch(world);
    if (!scratch.Locked())
        return nullptr;
    EraseRect(&preview);
    DrawLayers(&source, &scaled, layer, manager);
    // The layers are drawn before the picture opens. Copying the finished pixels onto themselves
    // then records them as a single image, not as the separate drawing steps.
    PicHandle picture = OpenPicture(&preview);
    const BitMap* bits = GetPortBitMapForCopyBits(world);
    CopyBits(bits, bits, &preview, &preview, srcCopy, nullptr);
    ClosePicture();
    return picture;
}

void CImageDataFile::WriteIconSuite(CLayerManager* manager, CLayer* layer)
{
    MFileSpec file(IsSafe() ? mTempSpec : mSpec);
    for (ResType type : kIconTypes) {
        if (Handle old = Get1Resource(type, kCustomIconID)) {
            RemoveResource(old);
            DisposeHandle(old);
        }
    }
    Rect source = SourceFrame(manager);
    GWorldPtr world = nullptr;
    // Icons are optional: without memory for the world the save goes on without them, whereas
    // MakePreview fails for the same reason.
    if (MakeSafeGWorld(&world, &source, 8, nullptr, true) != noErr)
        return;
    ScratchWorld scratch(world);
    if (!scratch.Locked())
        return;
    // The icons read a few pixels of the image: only those are drawn (without the clip, all of them are).
    if (RgnHandle picked = IconSourcePixels(source)) {
        SetClip(picked);
        if (QDError() != noErr)
            ClipRect(&source);
        // SetClip copies the region into the port, so this one can be disposed of while the clip
        // stays in force.
        DisposeRgn(picked);
    }
    EraseRect(&source);
    DrawLayers(&source, &source, layer, manager);
    const bool wasOpen = ResourcesAreOpen();
    // CreateFileIconSuite works on the file through its specification, so our own access to the
    // fork is closed first. It is reopened afterwards because WriteDocumentResources goes on
    // adding resources to the current file.
    if (wasOpen)
        CloseResources();
    CreateFileIconSuite(file, world);
    if (wasOpen)
        OpenResources(true);
}
