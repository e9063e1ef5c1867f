/*
 * Reads and writes LIFF documents as a header followed by a chain of tagged blocks, in which an
 * image block is followed by the blocks of its layer. Reading first indexes the image blocks, then
 * makes layers from the index entries, walking the other blocks after each image and holding the
 * ones the core does not know until EndRead offers them to plug-ins. The calls must run StartRead,
 * ImagesRead, EndRead, or StartWrite, ImagesWrite, EndWrite, because the start calls reset state
 * that the later ones use. While blocks are handled, blockManager, blockLayer and offeredOwner say
 * whose they are. Blocks that no plug-in takes are kept on the layer or its manager, and a later
 * save writes them back.
 */
#include "files/CLiffImageDataFile.h"

#include "documents/CBenchMainDocument.h"
#include "documents/CScaleBarOverlay.h"
#include "files/LiffBlockChain.h"
#include "files/LiffLayerCodec.h"
#include "files/LiffLayerHeader.h"
#include "files/LiffPackedImage.h"
#include "files/LiffPlugInMessages.h"
#include "files/OwnedHandle.h"
#include "foundation/CTimeStamp.h"
#include "foundation/CVariableList.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CCalibration.h"
#include "image/CDensityCalibration.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CKeptFileBlocks.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "image/PicParams.h"
#include "image/RatioMapping.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/ParallelFor.h"
#include "toolbox/storage/Files.h"
#include "views/CDrawingEnvironment.h"
#include "views/QXModalDialog.h"

#include <cstring>
#include <memory>

namespace {

constexpr short kTransparentMode = 1;
constexpr short kTransparentBlendMode = 36;
// Cleared from a stored transfer mode before use: 0x41 becomes 1, which makes the layer
// transparent.
constexpr short kIgnoredModeBit = 0x40;
// GetPICTBlock looks at bytes 2 to 9 of a picture for its frame, so this minimum keeps those reads
// inside the handle.
constexpr UInt64 kLeastPicture = 11;
constexpr CSFSizeOption kCentreSizeOption = 3;
// The most pixel bytes compressed ahead of writing at once (each layer counted at 4 bytes a pixel): enough for
// every processor to take a layer of a large document, without doubling the memory of a huge one.
constexpr double kMostBytesPacked = 1024.0 * 1024 * 1024;

// Computed in double because the product can pass 32 bits: 30000 by 30000 pixels at 4 bytes is
// 3,600,000,000.
double PixelBytesOf(CLayer* layer)
{
    Rect bounds;
    layer->GetLayerBounds(&bounds);
    return double(bounds.right - bounds.left) * double(bounds.bottom - bounds.top) * 4;
}

CBenchMainDocument* DocumentOf(CLayerManager* manager)
{
    // A null manager gives a null document, which matters because blockManager is null outside a
    // block walk.
    return manager ? CBenchMainDocument::Of(manager) : nullptr;
}

CCalibration* CalibrationOf(CLayerManager* manager)
{
    CBenchMainDocument* document = DocumentOf(manager);
    return document ? document->GetCalibration() : nullptr;
}

// The scale bar given to the file, or else the document window's.
CScaleBarOverlay* ScaleBarOf(CScaleBarOverlay* given, CLayerManager* manager)
{
    CBenchMainDocument* document = DocumentOf(manager);
    return given ? given : (document ? document->GetScaleBar() : nullptr);
}

// The tags the core reads as its own: a plug-in's block of one of them would be misread as a layer or as the
// layer's or document's own data.
bool IsCoreTag(UInt16 tag)
{
    switch (tag) {
    case kLiffOldImageTag:
    case kLiffImageTag:
    case kLiffCalibrationTag:
    case kLiffUserDataTag:
    case kLiffDensityTag:
    case kLiffScaleBarTag:
        return true;
    default:
        return false;
    }
}

// The messages whose data goes to every plug-in as it is.
bool PassesDataUnchanged(short message)
{
    return message == kLiffMsgReserved || message == kLiffMsgStartRead || message == kLiffMsgWriteResources
        || message == kLiffMsgReadResources;
}

} // namespace

CLiffImageDataFile::CLiffImageDataFile(CFileFilter* filter, unsigned long version)
    : CImageDataFile(filter, kCentreSizeOption)
{
    // For a file being written, this version decides the size of the block headers and whether
    // layers go out as packed pixels or as pictures.
    QX_ASSERT(version <= kCurrentLiffVersion);
    header.version = SInt32(version);
}

CLiffImageDataFile::~CLiffImageDataFile()
{
    TidyUp();
}

void CLiffImageDataFile::TidyUp()
{
    index.Clear();
}

// ---- Reading ----------------------------------------------------------------------------------------------

void CLiffImageDataFile::ReadFileHeader()
{
    // ValidFile tests this flag together with the header, so a value left from an earlier index
    // must not count against the new header.
    indexOK = true;
    header.Read(*this);
    // The index is built only under a valid header. The second test then also catches an index
    // that came out empty or held an unreadable picture.
    if (ValidFile())
        IndexFile();
    if (!ValidFile())
        ReportError(kFileErrBadHeader);
}

bool CLiffImageDataFile::ValidFile()
{
    return header.IsValid() && indexOK;
}

void CLiffImageDataFile::IndexFile()
{
    indexOK = true;
    TidyUp();
    try {
        index.Build(*this, header);
    } catch (const CException&) {
        // A failed assertion is a program error, not file damage, so it is passed on instead of
        // being turned into a report about the file.
        if (gLastError == kAssertionFailure)
            throw;
        // Damage before the first indexed image makes the file invalid. If some images were
        // indexed before the failure, they stay usable and the user is told that others are bad.
        if (index.Count() == 0) {
            indexOK = false;
            return;
        }
        ReportError(kFileErrSomeImagesBad);
    }
    if (index.Count() == 0) {
        indexOK = false;
        return;
    }
    if (header.UsesPictures())
        FindPictureTypeCodes();
    // The document takes the size of the bottom layer; a layer of another size keeps its own (ImageBoundsFor).
    const LiffIndexEntry& first = index.Entries().front();
    imageRect = { 0, 0, first.height, first.width };
}

// Fills in the type codes that Build left at zero by loading each such picture and asking for its
// parameters. One unreadable picture clears indexOK, which makes ValidFile fail for the whole
// file, though the loop still goes on to the others.
void CLiffImageDataFile::FindPictureTypeCodes()
{
    for (long i = 0; i < index.Count(); ++i) {
        const LiffIndexEntry& entry = index.Entries()[size_t(i)];
        if (entry.typeCode != 0)
            continue;
        try {
            OwnedHandle picture(reinterpret_cast<Handle>(GetPICTBlock(entry.pixelOffset, entry.blockLength)));
            index.SetTypeCode(i, UInt32(GetPicParams(reinterpret_cast<PicHandle>(picture.get()))));
        } catch (const CException&) {
            indexOK = false;
        }
    }
}

int CLiffImageDataFile::GetImageCount()
{
    return int(index.Count());
}

int CLiffImageDataFile::GetSizes(int* width, int* height)
{
    *width = imageRect.right - imageRect.left;
    *height = imageRect.bottom - imageRect.top;
    return 1;
}

void CLiffImageDataFile::GetImageInfo(CFileImageInfo* info, int i)
{
    QX_ASSERT(i >= 0 && i < index.Count());
    const LiffIndexEntry& entry = index.Entries()[size_t(i)];
    info->width = entry.width;
    info->height = entry.height;
    SetImageDepthInfo(info, entry.typeCode);
    // Holds the image's index here, not a file offset; NewDeferredLayer hands both positions on to
    // the new layer.
    info->position1 = (unsigned long)i;
    info->position2 = 0;
    info->name = CBetterString(entry.name);
    info->layerNumber = entry.layerNumber;
}

void CLiffImageDataFile::SetImageInfo(CFileImageInfo*, int)
{
}

void CLiffImageDataFile::ImageBoundsFor(CLayer* layer, const CFileImageInfo& info, Rect* bounds)
{
    // Read as a document of its own, each image keeps the size it was saved at; read into a document of another
    // size (a drop), every image is fitted to that document.
    layer->GetLayerBounds(bounds);
    // Take a file whose bottom image is 400 by 300. A layer of that same size whose own image is
    // 200 by 100 gets bounds of 200 by 100, while a layer in an 800 by 600 document keeps 800 by
    // 600.
    if (EqualRect(bounds, &imageRect))
        *bounds = { 0, 0, short(info.height), short(info.width) };
}

void CLiffImageDataFile::Attached()
{
    // Builds the index again from the file, using the header already held.
    IndexFile();
}

bool CLiffImageDataFile::StartRead(CLayerManager* manager)
{
    topLayer = nullptr;
    blockNotTaken = false;
    heldBlocks.clear();
    SetMark(kLiffFirstBlock, fsFromStart);
    SendLXMessageToPlugIn(kLiffMsgStartRead, &header);
    // The plug-ins get this file's header and may move the mark while they handle the message.
    // HandleOtherBlocks starts from the mark, so it is put back at the first block.
    SetMark(kLiffFirstBlock, fsFromStart);
    // With no layer given, the blocks ahead of the first image are taken as the document's.
    HandleOtherBlocks(manager, nullptr);
    return true;
}

void CLiffImageDataFile::ReadLayerAttributes(CLayer* layer, const LiffLayerHeader& layerHeader)
{
    short mode = short(layerHeader.transferMode & ~kIgnoredModeBit);
    layer->SetLayerOpacity(layerHeader.opacity);
    layer->SetTransferMode(mode);
    // Transparency is not stored separately: it follows from the mode, being on for modes 1 and
    // 36.
    layer->SetLayerTransparency(mode == kTransparentMode || mode == kTransparentBlendMode);
    layer->SetMarkerColour(&layerHeader.markerColour);
    if (CTimeStamp* stamp = layer->GetTimeStamp()) {
        // An extended header carries microseconds, and an older one ticks. Zero ticks leave the
        // layer's stamp as it was.
        if (layerHeader.extended)
            stamp->SetMicroseconds(layerHeader.microseconds);
        else if (layerHeader.ticks != 0)
            stamp->SetDatum(layerHeader.ticks);
    }
    layer->SetLayerName(layerHeader.name);
}

// Makes a layer without decoding its pixels: the attributes come from the layer header, and the
// blocks after the image supply user data and calibration. The caller owns the result.
CLayer* CLiffImageDataFile::NewDeferredLayer(CFileImageInfo& info, CLayerManager* manager, int i)
{
    QX_ASSERT(manager && i >= 0 && i < index.Count());
    const LiffIndexEntry& entry = index.Entries()[size_t(i)];
    UInt8 bytes[LiffLayerHeader::kSize];
    // The entry's pixelOffset lies just past the layer header, so the header is found by stepping
    // back its fixed size.
    SetMark((long long)(entry.pixelOffset - LiffLayerHeader::kSize), fsFromStart);
    ReadSome(reinterpret_cast<char*>(bytes), sizeof bytes);
    LiffLayerHeader layerHeader;
    layerHeader.Decode(bytes);

    // Until release() below, this owner frees the layer if reading its header or blocks throws.
    std::unique_ptr<CLayer> owner(new CLayer(manager, layerHeader.layerType, info.position1, info.position2, i));
    CLayer* layer = owner.get();
    // Type code 7 is stored as depth 15 whatever the info says. The mask keeps the low seven bits,
    // so a depth of 0x88 becomes 8.
    layer->SetStoredDepth(short((entry.typeCode == 7 ? 15 : info.depth) & 0x7F));
    layer->SetImageTypeCode(entry.typeCode);
    ReadLayerAttributes(layer, layerHeader);
    if (layerHeader.topLayer)
        topLayer = layer;
    if (layerHeader.timeBaseLayer)
        manager->SetTimeBaseLayer(layer);

    LiffBlockChain chain(*this, header.version);
    LiffBlockHeader block;
    // Reading starts after this image's own block. An image block that ends the file has nothing
    // behind it to read.
    if (chain.ReadAt(entry.blockOffset, block) && block.next < chain.FileLength()) {
        SetMark((long long)block.next, fsFromStart);
        HandleOtherBlocks(manager, layer);
    }
    // Must follow HandleOtherBlocks, which loads the user data and density calibration that this
    // step examines.
    AddRatioCalibration(layer, entry.typeCode);
    if (layerHeader.locked)
        layer->Lock();
    // Set only while ImagesRead gathers the layers whose pixels it will load together; otherwise
    // the layer is not recorded.
    if (layersMade)
        layersMade->push_back(layer);
    return owner.release();
}

// Builds a density calibration from the user variables Rmin and Rmax. Nothing is changed if the
// layer is already calibrated, lacks either variable, or is neither of type 5 or 6 nor a deep
// image, so a calibration read from the file takes precedence.
void CLiffImageDataFile::AddRatioCalibration(CLayer* layer, UInt32 typeCode)
{
    CDensityCalibration* calibration = layer->GetDensityCalibration();
    bool eightBit = typeCode == 5 || typeCode == 6;
    if (!layer->GetUserData() || !calibration || calibration->IsCalibrated()
        || !(eightBit || IsDeepImageTypeCode(typeCode)))
        return;
    CVariable* low = layer->GetUserDataByName(CBetterString("Rmin"));
    CVariable* high = layer->GetUserDataByName(CBetterString("Rmax"));
    if (!low || !high)
        return;
    CDensityCalibrationStep step;
    step.SetDegree(1);
    CDensityCalibration::SetStepLimits(&step, layer);
    // Read as the ratio plug-in computes its pixels: the range's low end at value 1 and its high end at top - 1,
    // an 8-bit ratio image holding the ratio falling as the pixel value rises, a deep one rising.
    const RatioMapping map = eightBit
        ? RatioMapping::ForTable(0, low->GetAsDouble(), high->GetAsDouble())
        : RatioMapping::ForDeepGrey(0, low->GetAsDouble(), high->GetAsDouble(), UInt32(step.GetMaxX()));
    step.SetSampleList(map.LinearCalibrationSamples(eightBit));
    step.SetOutputUnits(CBetterString("Ratio units"));
    step.SetNotes(CBetterString("This is a ratio calibration created from the ratio information in the layer"));
    step.CalculateYRange();
    calibration->push_back(step);
}

// Walks the chain from the current mark up to the next image block or the end of the chain. Core
// blocks are applied at once; others are copied into heldBlocks.
void CLiffImageDataFile::HandleOtherBlocks(CLayerManager* manager, CLayer* layer)
{
    LiffBlockChain chain(*this, header.version);
    UInt64 position = UInt64(GetMark());
    LiffBlockHeader block;
    blockManager = manager;
    blockLayer = layer;
    // Both pointers are cleared on each way out, including an exception, so that a later block is
    // not credited to this layer.
    ScopeGuard forget([this] {
        blockManager = nullptr;
        blockLayer = nullptr;
    });
    for (;;) {
        // A damaged chain ends the walk: the blocks before the damage stay read.
        try {
            // Only a failure to follow the chain is swallowed. A core block with bad contents
            // fails inside HandleOtherBlock, outside this try, and that error reaches the caller.
            if (!chain.ReadAt(position, block))
                return;
        } catch (const CException&) {
            return;
        }
        if (block.tag == kLiffImageTag || block.tag == kLiffOldImageTag)
            return;
        if (!HandleOtherBlock(manager, layer, position, block)) {
            // HandleOtherBlock returns false without reading the data, and ReadBlockData reads
            // from the mark, so the mark is set to the data first.
            SetMark((long long)chain.DataOffset(position, block), fsFromStart);
            HoldBlockForPlugIns(block);
        } else if (block.tag == kLiffCalibrationTag || block.tag == kLiffScaleBarTag) {
            // The document's own blocks end the last layer's: what follows them is the document's.
            blockLayer = nullptr;
        }
        position = block.next;
    }
}

short CLiffImageDataFile::ReadLXBlockToPlugIn(short message, const LiffBlockHeader* block)
{
    QX_ASSERT(block);
    // The overload called below has no parameter for the owner, so it travels in this member to
    // OfferBlock, which stores it with a kept block.
    offeredOwner = block->owner;
    return ReadLXBlockToPlugIn(message, SInt16(block->tag), SInt16(block->subID), (long long)block->length);
}

short CLiffImageDataFile::ReadLXBlockToPlugIn(short message, short tag, short subID, long long length)
{
    OwnedHandle data = ReadBlockData(length);
    if (!data)
        return kErrLiffBadImageData;
    return OfferBlock(message, tag, subID, data.get());
}

OwnedHandle CLiffImageDataFile::ReadBlockData(long long length)
{
    // Checks the length against the bytes left before allocating, so a damaged length cannot ask
    // for a huge handle. With the mark at 900 in a file of 1000 bytes, 100 is accepted and 101
    // gives an empty result.
    OwnedHandle data(length >= 0 && length <= GetLength() - GetMark() ? NewHandle(Size(length)) : nullptr);
    if (!data) {
        // A block that could not be loaded counts as skipped too, so EndRead tells the user.
        blockNotTaken = true;
        return data;
    }
    // Locked because ReadSome writes through a raw pointer into the handle, which must not move
    // meanwhile.
    HLock(data.get());
    ReadSome(*data.get(), length);
    HUnlock(data.get());
    return data;
}

// Sends one block to the plug-in modules and keeps a copy if none takes it. The result is noErr
// whenever there is a plug-in manager, even if the block was not taken, so it does not tell
// whether the block found a taker.
short CLiffImageDataFile::OfferBlock(short message, short tag, short subID, Handle data)
{
    CPlugInManager* plugIns = ApplicationPlugInManager();
    bool taken = false;
    if (plugIns) {
        LiffBlockRecord record { { tag, subID, data }, DocumentOf(blockManager), this };
        taken = plugIns->SendToEachModule(message, &record) > 0;
    }
    if (!taken) {
        blockNotTaken = true;
        // The layer is preferred over the manager, so a layer's block is written after that same
        // layer on the next save. With neither set, the block is not kept.
        CKeptFileBlocks* kept
            = blockLayer ? &blockLayer->KeptFileBlocks() : (blockManager ? &blockManager->KeptFileBlocks() : nullptr);
        if (kept)
            kept->Keep(UInt16(tag), UInt16(subID), offeredOwner, *data, size_t(GetHandleSize(data)));
    }
    return plugIns ? short(noErr) : short(kErrLiffBadImageData);
}

void CLiffImageDataFile::HoldBlockForPlugIns(const LiffBlockHeader& block)
{
    OwnedHandle data = ReadBlockData((long long)block.length);
    // blockLayer is recorded now because it is cleared when the walk ends. A null layer marks a
    // block of the document.
    if (data)
        heldBlocks.push_back({ SInt16(block.tag), SInt16(block.subID), block.owner, blockLayer, std::move(data) });
}

void CLiffImageDataFile::OfferHeldBlocks(CLayerManager* manager)
{
    std::vector<HeldBlock> blocks;
    // The swap empties the member before any plug-in runs, and the blocks are freed with the local
    // vector even if an offer throws.
    blocks.swap(heldBlocks);
    blockManager = manager;
    ScopeGuard forget([this] {
        blockManager = nullptr;
        blockLayer = nullptr;
    });
    for (const HeldBlock& block : blocks) {
        // The layer may have left the manager since its blocks were read, so its position is
        // checked before blockLayer is pointed at it. Document blocks have no layer and skip this
        // test.
        if (block.layer && manager->GetLayerPosition(block.layer) <= 0)
            continue;
        blockLayer = block.layer;
        offeredOwner = block.owner;
        OfferBlock(kLiffMsgReadBlock, block.tag, block.subID, block.data.get());
    }
}

// Gets the document size from the first image block without building an index. It returns false
// both when the chain holds no image and when it is damaged, but only damage is reported.
bool CLiffImageDataFile::FindSize()
{
    try {
        LiffBlockChain chain(*this, header.version);
        UInt64 position = kLiffFirstBlock;
        LiffBlockHeader block;
        while (chain.ReadAt(position, block)) {
            if (block.IsImageBlock(header.version)) {
                LiffIndexEntry entry = LiffIndex::ReadImage(
                    *this, header.version, position, chain.DataOffset(position, block), block.length);
                imageRect = { 0, 0, entry.height, entry.width };
                return true;
            }
            position = block.next;
        }
    } catch (const CException&) {
        if (gLastError == kAssertionFailure)
            throw;
        ReportError(kFileErrBadHeader);
    }
    return false;
}

// Returns true for a tag the core knows, even if there is no layer, calibration or overlay to
// receive the data, so such a block is not passed to the plug-ins. False means that the data is
// still unread.
bool CLiffImageDataFile::HandleOtherBlock(
    CLayerManager* manager, CLayer* layer, UInt64 position, const LiffBlockHeader& block)
{
    LiffBlockChain chain(*this, header.version);
    switch (block.tag) {
    case kLiffCalibrationTag: {
        // The length is checked before the data is read, since the calibration expects a record of
        // exactly this size.
        if (block.length != kCalTagBlockSize)
            FailLiff(kErrLiffBadImageData, "the spatial calibration block is not 60 bytes");
        OwnedHandle data(chain.ReadData(position, block));
        if (CCalibration* calibration = CalibrationOf(manager))
            calibration->SetCalTagBlock(data.get());
        return true;
    }
    case kLiffUserDataTag: {
        OwnedHandle data(chain.ReadData(position, block));
        if (layer)
            layer->SetUserDataTagBlockHandle(data.get());
        return true;
    }
    case kLiffDensityTag: {
        OwnedHandle data(chain.ReadData(position, block));
        if (layer && layer->GetDensityCalibration())
            layer->GetDensityCalibration()->LoadFromHandle(data.get());
        return true;
    }
    case kLiffScaleBarTag: {
        if (block.length != kLiffScaleBarSize)
            FailLiff(kErrLiffBadImageData, "the scale-bar block is not 41 bytes");
        CScaleBarOverlay* overlay = ScaleBarOf(scaleBar, manager);
        if (manager && overlay) {
            OwnedHandle data(chain.ReadData(position, block));
            LIFFBlockRecord record { SInt16(kLiffScaleBarTag), SInt16(block.subID), data.get() };
            overlay->ReadScaleBarSettingsFromLiff(&record);
        }
        return true;
    }
    default:
        // Blocks of plug-ins: none is installed to take them.
        return false;
    }
}

namespace {

// Tells the user that blocks of the file that no installed plug-in takes were skipped.
enum : SInt16 { kBlocksNotTakenAlertID = 8202 };

} // namespace

bool CLiffImageDataFile::EndRead(CLayerManager* manager)
{
    // The held blocks are dropped even if a step below throws.
    ScopeGuard drop([this] { heldBlocks.clear(); });
    CImageDataFile::EndRead(manager);
    manager->SetNextLayerID(NextFreeLayerNumber(manager, header.nextLayerNumber));
    // Waits until the images have been read, because OfferHeldBlocks looks up each block's layer
    // in the manager.
    OfferHeldBlocks(manager);
    // Reading leaves the file as it was: the plug-ins read resources only when the file has a resource fork.
    OpenResources(false);
    if (ResourcesAreOpen()) {
        ScopeGuard close([this] { CloseResources(); });
        LiffResourceRecord record { SInt16(mResFile), DocumentOf(manager), this };
        SendLXMessageToPlugIn(kLiffMsgReadResources, &record);
    }
    // Stays null if no layer header carried the top-layer flag, and the selection is then left
    // alone. If several carried it, the last one read wins.
    if (topLayer)
        manager->SelectLayer(topLayer);
    // One flag stands for all skipped blocks, so the user sees a single alert however many there
    // were.
    if (blockNotTaken) {
        LogLiff("blocks that no installed plug-in takes were skipped");
        QXAlert(kBlocksNotTakenAlertID);
    }
    return true;
}

void CLiffImageDataFile::ReadDocument(CLayerManager* manager)
{
    StartRead(manager);
    // Passing false leaves the pixels unread; they are loaded when a layer needs them.
    ImagesRead(manager, false);
    EndRead(manager);
}

void CLiffImageDataFile::ImagesRead(CLayerManager* manager, unsigned char loadNow)
{
    // A read that fails holds none of its blocks any longer, also when the document keeps the file.
    ScopeGuard drop([this] { heldBlocks.clear(); });
    // Pictures are not handled by the joint decoder, so they go through the base class, as does a
    // read that leaves the pixels for later.
    if (!loadNow || header.version <= kLiffPictureVersion) {
        CImageDataFile::ImagesRead(manager, loadNow);
        // After success the blocks must survive, because EndRead still has to offer them.
        drop.Dismiss();
        return;
    }
    std::vector<CLayer*> made;
    // The base class makes deferred layers first and NewDeferredLayer collects them here, so that
    // their pixels can then be decoded in one call.
    layersMade = &made;
    {
        // layersMade points at a local vector and must be cleared before that vector goes away,
        // also when the read throws.
        ScopeGuard stop([&] { layersMade = nullptr; });
        CImageDataFile::ImagesRead(manager, false);
    }
    LoadLayers(made);
    for (CLayer* layer : made)
        PassOverLoadedLayer(layer);
    drop.Dismiss();
}

// Gives each layer an image and decodes together those whose image has the stored size. The rest
// are read one at a time.
void CLiffImageDataFile::LoadLayers(const std::vector<CLayer*>& layers)
{
    ReadFromTrueFile([&] {
        CDrawingEnvironment environment;
        std::vector<const LiffIndexEntry*> entries;
        std::vector<CGWorld*> images;
        for (CLayer* layer : layers) {
            const int i = int(layer->GetDeferredIndex());
            QX_ASSERT(i >= 0 && i < index.Count());
            CFileImageInfo info;
            GetImageInfo(&info, i);
            CGWorld* image = GiveLayerImage(layer, info);
            Rect bounds;
            image->GetSize(&bounds);
            // The decoder fills an image of the stored dimensions. A layer fitted to another
            // document size differs from them, so it takes the separate path and stays out of the
            // batch.
            if (bounds.right - bounds.left != info.width || bounds.bottom - bounds.top != info.height) {
                ImageReadImmediate(image, i, info);
                continue;
            }
            // The two vectors run in parallel, entry n belonging to image n. The entries point
            // into the index, which must not be rebuilt before ReadPixels returns.
            entries.push_back(&index.Entries()[size_t(i)]);
            images.push_back(image);
        }
        try {
            LiffLayerCodec::ReadPixels(*this, entries, images);
        } catch (...) {
            // The report comes first, then the same exception goes on, so the caller still sees
            // the read fail.
            ReportError(kFileErrBadImage);
            throw;
        }
    });
}

void CLiffImageDataFile::ImageRead(CGWorld* image, int i, CFileImageInfo&)
{
    QX_ASSERT(i >= 0 && i < index.Count());
    try {
        if (header.version > kLiffPictureVersion)
            ImageReadVersion5(image, i);
        else
            ImageReadVersion2(image, i);
    } catch (...) {
        ReportError(kFileErrBadImage);
        throw;
    }
}

void CLiffImageDataFile::ImageReadVersion5(CGWorld* image, int i)
{
    // ImageRead sends anything above the picture version here, but only the current version is
    // accepted.
    QX_ASSERT(header.version == kCurrentLiffVersion);
    LiffLayerCodec::ReadPixels(*this, index.Entries()[size_t(i)], image);
}

// Loads a picture into a new handle that the caller owns, after checking that it lies inside the
// file and has a frame with some area.
PicHandle CLiffImageDataFile::GetPICTBlock(UInt64 position, UInt64 length)
{
    if (position < 1 || length < kLeastPicture)
        Failure(paramErr, 0);
    // Written as a subtraction because position plus length could wrap in 64 bits. In a file of
    // 1000 bytes, a picture of 200 may start at 800 but not at 801. The length is compared first
    // so that the subtraction cannot go below zero.
    if (length > UInt64(GetLength()) || position > UInt64(GetLength()) - length)
        FailLiff(kErrLiffBadImageData, "a picture runs past the end of the file");
    auto picture = reinterpret_cast<PicHandle>(NewHandle(Size(length)));
    FailIfNull(picture);
    // Frees the handle if reading or the frame check fails; release() at the end passes it on.
    OwnedHandle owner(reinterpret_cast<Handle>(picture));
    SetMark((long long)position, fsFromStart);
    HLock(owner.get());
    ReadSome(*owner, (long long)length);
    HUnlock(owner.get());
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*owner);
    // The big-endian frame holds top, left, bottom and right at bytes 2, 4, 6 and 8. A frame with
    // top 10 and bottom 10 has no height and is refused.
    if (toolbox::LoadSignedBE16(bytes + 6) <= toolbox::LoadSignedBE16(bytes + 2)
        || toolbox::LoadSignedBE16(bytes + 8) <= toolbox::LoadSignedBE16(bytes + 4))
        FailLiff(kErrLiffBadImageData, "a picture's frame is empty");
    return reinterpret_cast<PicHandle>(owner.release());
}

void CLiffImageDataFile::ImageReadVersion2(CGWorld* image, int i)
{
    QX_ASSERT(header.version <= kLiffPictureVersion);
    const LiffIndexEntry& entry = index.Entries()[size_t(i)];
    OwnedHandle picture(reinterpret_cast<Handle>(GetPICTBlock(entry.pixelOffset, entry.blockLength)));
    auto pict = reinterpret_cast<PicHandle>(picture.get());
    Rect frame;
    short depth = 0;
    CTabHandle colours = nullptr;
    GetPicParams(pict, &frame, &depth, &colours);
    // GetPicParams may hand back a colour table, which this method must free; it stays null when
    // there is none.
    OwnedHandle ownedColours(reinterpret_cast<Handle>(colours));
    CGWLocker locker(image, false);
    // The colours are set before drawing, so the picture is drawn against its own table. Images
    // deeper than 8 bits skip this.
    if (colours && image->GetDepth() <= 8)
        image->SetColours(colours, false);
    Rect bounds;
    image->GetSize(&bounds);
    // Drawn to the image's bounds rather than the picture's frame, so a picture of another size is
    // fitted to the image.
    image->CopyPicture(pict, &bounds);
}

// ---- Writing ----------------------------------------------------------------------------------------------

long CLiffImageDataFile::CountImagesToWrite(CLayerManager* manager)
{
    // StartWrite calls this before its first write, so a document that cannot be saved fails with
    // no block written.
    QX_ASSERT(manager);
    long images = 0;
    for (long n = 1; n <= manager->CountLayers(); ++n) {
        CLayer* layer = manager->GetNthLayer(n);
        if (layer->GetLayerType() != kVideoLayer)
            ++images;
        // Applies to video layers as well, although they are not counted or written.
        if (layer->GetLayerID() > kLiffMostImages)
            FailLiff(kErrLiffNothingToSave, "a layer's number is too large for a LIFF file", kLiffReasonLayerNumber);
    }
    if (images == 0) {
        ReportError(kFileErrNoLayerWritten);
        FailLiff(kErrLiffNothingToSave, "the document has no image to save", kLiffReasonNoImage);
    }
    // StartWrite narrows both the count and the next layer number to 16 bits, so both are held to
    // the limit here.
    if (images > kLiffMostImages || manager->GetNextLayerID() > kLiffMostImages)
        FailLiff(
            kErrLiffNothingToSave, "the document has more images than a LIFF file can hold", kLiffReasonTooManyImages);
    return images;
}

bool CLiffImageDataFile::SetImageCount(int count)
{
    header.imageCount = SInt16(count);
    // StartWrite later replaces both this and the count with values taken from the manager.
    header.nextLayerNumber = 0;
    return true;
}

bool CLiffImageDataFile::StartWrite(CLayerManager* manager)
{
    long images = CountImagesToWrite(manager);
    // Remembered so that the matching layer's header can carry the top-layer flag that reading
    // turns back into the selection.
    topLayer = manager->GetTopLayer();
    header.nextLayerNumber = SInt16(manager->GetNextLayerID());
    // Layers of type 15 are never written: the count written first already leaves them out.
    header.imageCount = SInt16(images);
    header.firstBlock = kLiffFirstBlock;
    // A first version of the header, which takes up its place ahead of the blocks. EndWrite writes
    // it again with the number of images actually written.
    header.Write(*this);
    imagesWritten = 0;
    // Before the first image, where a reader finds the document's own blocks.
    WriteKeptBlocks(manager->KeptFileBlocks());
    return true;
}

void CLiffImageDataFile::ImageWrite(CGWorld*, int, CFileImageInfo&)
{
}

void CLiffImageDataFile::ImageWrite(CLayer* layer, int)
{
    QX_ASSERT(layer);
    if (layer->GetLayerType() == kVideoLayer)
        return;
    CLayerLocker locker(layer, false);
    if (header.version > kLiffPictureVersion)
        ImageWriteVersion5(layer);
    else
        ImageWriteVersion2(layer);
    ++imagesWritten;
    NoteLayerWritten(layer);
    // Must come straight after the image, because NewDeferredLayer takes the blocks behind an
    // image as belonging to that layer.
    WriteLayerBlocks(layer);
}

bool CLiffImageDataFile::ReadsBackAsHeld(CLayer* layer)
{
    // The image block keeps the pixels, the colour table and a deep image's table; a picture does not.
    return header.version > kLiffPictureVersion && layer->GetLayerType() != kVideoLayer;
}

void CLiffImageDataFile::ImagesWrite(CPtrArray<CLayer>* layers)
{
    // Lets PackLayersFrom look ahead to the layers that will be written next. The guard also drops
    // packed layers left over by a failed write, and with them their lockers.
    layersToWrite = layers;
    ScopeGuard forget([&] {
        layersToWrite = nullptr;
        packedLayers.clear();
    });
    CImageDataFile::ImagesWrite(layers);
}

// Compresses the given layer and some that follow it in one go, leaving the results in
// packedLayers in writing order.
void CLiffImageDataFile::PackLayersFrom(CLayer* first)
{
    packedLayers.clear();
    std::vector<CLayer*> batch { first };
    double bytes = PixelBytesOf(first);
    // Without a list, the count is zero and the batch holds just the first layer.
    const long count = layersToWrite ? layersToWrite->GetNumItems() : 0;
    long n = 1;
    // If the layer is not in the list, n ends at count + 1 and the loop below adds nothing.
    while (n <= count && layersToWrite->NthItem(n) != first)
        ++n;
    for (++n; n <= count && long(batch.size()) < toolbox::ParallelWorkers(); ++n) {
        CLayer* layer = layersToWrite->NthItem(n);
        if (!layer || layer->GetLayerType() == kVideoLayer)
            continue;
        bytes += PixelBytesOf(layer);
        // Layers of 10000 by 10000 count as 400,000,000 bytes each. Two make 800,000,000, but a
        // third would pass 1,073,741,824, so the batch stops at two. The first layer is taken
        // whatever its size.
        if (bytes > kMostBytesPacked)
            break;
        batch.push_back(layer);
    }
    std::vector<std::unique_ptr<LiffPackedImage>> images;
    for (CLayer* layer : batch) {
        PackedLayer& packed = packedLayers.emplace_back();
        packed.layer = layer;
        // The locker lives in the entry, so the layer stays locked from before compression until
        // its block is written and the entry is erased.
        packed.pass = std::make_unique<CLayerLocker>(layer, false);
        FailIfNull(layer->GetImage());
        images.push_back(std::make_unique<LiffPackedImage>(layer->GetImage()));
    }
    LiffPackedImage::CompressAll(images);
    // images and packedLayers were filled in the same loop, so the same position refers to the
    // same layer.
    for (size_t i = 0; i < images.size(); ++i)
        packedLayers[i].packed = std::move(images[i]);
}

void CLiffImageDataFile::ImageWriteVersion5(CLayer* layer)
{
    QX_ASSERT(header.version == kCurrentLiffVersion);
    // Layers normally arrive in the order they were packed, so the front entry matches. If another
    // layer comes, the old batch is discarded and a new one starts from it.
    if (packedLayers.empty() || packedLayers.front().layer != layer)
        PackLayersFrom(layer);
    packedLayers.front().packed->WriteBlock(*this, LiffLayerHeader::Of(*layer, layer == topLayer));
    // Frees the compressed data and the locker, and brings the next packed layer to the front.
    packedLayers.erase(packedLayers.begin());
}

void CLiffImageDataFile::ImageWriteVersion2(CLayer* layer)
{
    QX_ASSERT(header.version <= kLiffPictureVersion);
    PicHandle picture = nullptr;
    layer->MakePicture(&picture);
    FailIfNull(picture);
    OwnedHandle owner(reinterpret_cast<Handle>(picture));
    UInt64 length = UInt64(GetHandleSize(owner.get()));
    LiffBlockHeader block;
    block.tag = kLiffImageTag;
    block.subID = layer->IsDeepGreyscaleLayer() ? 1 : 0;
    block.owner = kLiffPictureOwner;
    block.length = length;
    // length covers the picture alone, so the offset of the next block must also step over the
    // block header and the layer header. It is worked out while the mark is still at the start of
    // this block.
    block.next = UInt64(GetMark()) + LiffBlockHeader::kSmallSize + LiffLayerHeader::kSize + length;
    UInt8 record[LiffBlockHeader::kSmallSize + LiffLayerHeader::kSize];
    block.Encode(record, header.version);
    LiffLayerHeader::Of(*layer, layer == topLayer).Encode(record + LiffBlockHeader::kSmallSize);
    WriteSome(reinterpret_cast<char*>(record), sizeof record);
    HLock(owner.get());
    WriteSome(*owner, (long long)length);
}

void CLiffImageDataFile::WriteLayerBlocks(CLayer* layer)
{
    OwnedHandle userData(layer->GetUserDataTagBlockHandle());
    // A layer without user data gives a null handle, for which WriteLiffBlock writes nothing.
    WriteLiffBlock(kLiffUserDataTag, 0, kLiffUserDataOwner, userData.get());
    QX_ASSERT(layer->GetDensityCalibration());
    OwnedHandle density(layer->GetDensityCalibration()->GetFullHandle());
    WriteLiffBlock(kLiffDensityTag, 0, kLiffDensityOwner, density.get());
    WritePlugInBlocks(layer->GetManager(), layer);
}

void CLiffImageDataFile::WritePlugInBlocks(CLayerManager* manager, CLayer* layer)
{
    blockLayer = layer;
    ScopeGuard forget([this] { blockLayer = nullptr; });
    LiffBlockRecord record { { 0, 0, nullptr }, DocumentOf(manager), this };
    SendLXMessageToPlugIn(layer ? kLiffMsgLayerBlock : kLiffMsgDocumentBlock, &record);
    // The document's kept blocks are not written here, since StartWrite has already put them
    // before the first image.
    if (layer)
        WriteKeptBlocks(layer->KeptFileBlocks());
}

void CLiffImageDataFile::WriteKeptBlocks(const CKeptFileBlocks& blocks)
{
    for (const KeptFileBlock& block : blocks.Blocks()) {
        OwnedHandle data(NewHandle(Size(block.data.size())));
        FailIfNull(data.get());
        // An empty block is still written, as a header with length zero; only the copy is skipped.
        if (!block.data.empty())
            std::memcpy(*data.get(), block.data.data(), block.data.size());
        WriteLiffBlock(SInt16(block.tag), SInt16(block.subID), block.owner, data.get());
    }
}

void CLiffImageDataFile::SendLXMessageToPlugIn(short message, void* data)
{
    CPlugInManager* manager = ApplicationPlugInManager();
    if (!manager)
        return;
    // A plug-in may release another (or itself) while it is called: only those still registered are called.
    for (CPlugIn* plugIn : manager->PlugIns()) {
        if (!manager->GetDirectors() || !manager->GetDirectors()->Includes(plugIn))
            continue;
        if (PassesDataUnchanged(message)) {
            plugIn->CallPlugIn(message, data);
            continue;
        }
        auto* record = static_cast<LiffBlockRecord*>(data);
        // Cleared before each call, so that a plug-in which leaves the record alone does not seem
        // to answer with the previous one's block.
        record->block = { 0, 0, nullptr };
        short answer = plugIn->CallPlugIn(message, record);
        // Takes over the handle whatever the answer was, so it is freed even when the block is
        // turned down.
        OwnedHandle block(record->block.data);
        record->block.data = nullptr;
        // A block is written only if the plug-in succeeded and gave both a nonzero tag and data.
        if (answer != noErr || record->block.tag == 0 || !block.get())
            continue;
        if (IsCoreTag(UInt16(record->block.tag))) {
            LogLiff("a plug-in's block with a tag of the document's own was not written");
            continue;
        }
        WriteLiffBlock(record->block.tag, record->block.subID, plugIn->GetSignature(), block.get());
    }
}

void CLiffImageDataFile::WriteLiffBlock(short tag, short subID, OSType owner, Handle data)
{
    if (!data)
        return;
    LiffBlockHeader block;
    block.tag = UInt16(tag);
    block.subID = UInt16(subID);
    block.owner = owner;
    block.length = UInt64(GetHandleSize(data));
    // Uses the mark before anything is written, when it is at the start of this block. The header
    // size depends on the version, so the same SizeFor value must be used here and in the write
    // below.
    block.next = UInt64(GetMark()) + LiffBlockHeader::SizeFor(header.version) + block.length;
    UInt8 bytes[LiffBlockHeader::kMostSize];
    block.Encode(bytes, header.version);
    WriteSome(reinterpret_cast<char*>(bytes), (long long)LiffBlockHeader::SizeFor(header.version));
    HLock(data);
    WriteSome(*data, (long long)block.length);
    HUnlock(data);
}

bool CLiffImageDataFile::EndWrite(CLayerManager* manager)
{
    // The calibration and scale bar go before the plug-ins' document blocks. On reading, either of
    // them ends the last layer's run, so that the blocks behind them are credited to the document.
    if (CCalibration* calibration = CalibrationOf(manager)) {
        OwnedHandle record(calibration->GetCalTagBlock());
        WriteLiffBlock(kLiffCalibrationTag, 0, kLiffCalibrationOwner, record.get());
    }
    if (CScaleBarOverlay* overlay = ScaleBarOf(scaleBar, manager)) {
        LIFFBlockRecord record { 0, 0, nullptr };
        overlay->WriteScaleBarSettingsToLiff(&record);
        OwnedHandle data(record.data);
        // The overlay leaves the tag at zero when it has no settings to store.
        if (record.tag != 0)
            WriteLiffBlock(record.tag, record.subID, kLiffCreator, data.get());
    }
    WritePlugInBlocks(manager, nullptr);
    // Cuts off what a longer earlier file would leave behind. It is done while the mark is at the
    // end of the last block, before the header is rewritten.
    SetLength(GetMark());
    // Replaces the count that StartWrite predicted with the images that ImageWrite really wrote.
    header.imageCount = imagesWritten;
    header.Write(*this);
    if (manager && ApplicationPlugInManager()) {
        OpenResources(true);
        ScopeGuard close([this] { CloseResources(); });
        LiffResourceRecord record { SInt16(mResFile), DocumentOf(manager), this };
        SendLXMessageToPlugIn(kLiffMsgWriteResources, &record);
    }
    return CImageDataFile::EndWrite(manager);
}

void CLiffImageDataFile::WriteDocument(CLayerManager* manager)
{
    StartWrite(manager);
    CPtrArray<CLayer> layers;
    // Layers are numbered from 1. Video layers go into the list too, and ImageWrite passes over
    // them.
    for (long n = 1; n <= manager->CountLayers(); ++n)
        layers.Add(manager->GetNthLayer(n));
    ImagesWrite(&layers);
    EndWrite(manager);
}
