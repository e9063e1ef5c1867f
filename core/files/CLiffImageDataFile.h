#pragma once

// One LIFF file (the system's own layered document format): writes a document's layers with their user data,
// density calibration, the spatial calibration and scale-bar settings, and reads them back. Opening builds an
// index of the image blocks; every layer is made deferred and its pixels are read when first needed.
//
// Plug-ins take part through the messages of LiffPlugInMessages.h: they add blocks after each layer and at the
// end, are offered every block the core does not read, and reach the resource fork at the end. A block that no
// plug-in takes stays with its layer (or the document) and is written back unchanged by the next save.

#include "files/CImageDataFile.h"
#include "files/LiffBlockHeader.h"
#include "files/LiffFileHeader.h"
#include "files/LiffIndex.h"
#include "files/LiffLayerHeader.h"
#include "files/OwnedHandle.h"
#include "toolbox/quickdraw/Pictures.h"

#include <memory>
#include <vector>

class CBenchMainDocument;
class CKeptFileBlocks;
class CLayerLocker;
class CLayerManager;
class LiffPackedImage;
class CScaleBarOverlay;

class CLiffImageDataFile : public CImageDataFile {
public:
    // A data file of the filter and the version (5, or 2 for the writers of earlier program versions); images of
    // another size than the document's are centred.
    explicit CLiffImageDataFile(CFileFilter* filter = nullptr, unsigned long version = kCurrentLiffVersion);
    ~CLiffImageDataFile() override;

    // Reading. ReadFileHeader reads the header and indexes a valid file; a file that is not valid, or in which
    // no image is found, logs error 7.
    void ReadFileHeader() override;
    bool ValidFile() override;
    virtual void IndexFile();
    int GetImageCount() override;
    // The size of the file's images (the last indexed gives it); answers 1, one size for every image.
    int GetSizes(int* width, int* height) override;
    // The document's blocks before the first image.
    bool StartRead(CLayerManager* manager) override;
    // A deferred layer for image index (0-based), with the attributes of its layer header and the blocks that
    // follow its image block.
    CLayer* NewDeferredLayer(CFileImageInfo& info, CLayerManager* manager, int index) override;
    bool EndRead(CLayerManager* manager) override;
    void GetImageInfo(CFileImageInfo* info, int index) override;
    void ImageBoundsFor(CLayer* layer, const CFileImageInfo& info, Rect* bounds) override;
    void SetImageInfo(CFileImageInfo* info, int index) override;
    void ImageRead(CGWorld* image, int index, CFileImageInfo& info) override;
    using CImageDataFile::ImageRead;
    void Attached() override;
    // StartRead, a deferred layer per image, EndRead.
    void ReadDocument(CLayerManager* manager);
    // A layer per image; loading now, in version 5 every layer is made deferred first and then their pixels are
    // read together, decoded on every processor.
    void ImagesRead(CLayerManager* manager, unsigned char loadNow) override;

    // Writing. StartWrite fails before writing anything when the document has no image to write (no layer, or
    // only layers of type 15) or more images or layer numbers than a file can number (32767).
    bool SetImageCount(int count) override;
    bool StartWrite(CLayerManager* manager) override;
    void ImageWrite(CLayer* layer, int index) override;
    void ImageWrite(CGWorld* image, int index, CFileImageInfo& info) override;
    bool EndWrite(CLayerManager* manager) override;
    // In version 5, every image it writes.
    bool ReadsBackAsHeld(CLayer* layer) override;
    // Every layer in list order; in version 5 the layers' pixels are compressed ahead of writing, a batch of
    // layers at a time on every processor, and written in order as each layer's turn comes.
    void ImagesWrite(CPtrArray<CLayer>* layers) override;
    // StartWrite, every layer in the manager's order, EndWrite.
    void WriteDocument(CLayerManager* manager);
    // A block of the file's version at the mark; nothing for a null handle.
    virtual void WriteLiffBlock(short tag, short subID, OSType owner, Handle data);

    // The scale bar whose settings are written and read with the file; without one, the document window's (a
    // document without a window writes none).
    void SetScaleBarOverlay(CScaleBarOverlay* overlay) { scaleBar = overlay; }
    // Whether a block was found that nothing took.
    bool BlockNotTaken() const { return blockNotTaken; }
    // While a block is written for plug-ins or offered to them: the layer it goes with, null for the document's.
    CLayer* GetBlockLayer() const { return blockLayer; }
    // The size of the file's images from the first image block alone, without indexing the file: false at the
    // end of the file, and when the block cannot be read (error 7 logged).
    virtual bool FindSize();
    const LiffFileHeader& GetHeader() const { return header; }
    const LiffIndex& GetIndex() const { return index; }
    CLayer* GetTopLayer() const { return topLayer; }

protected:
    virtual void ImageWriteVersion5(CLayer* layer);
    virtual void ImageWriteVersion2(CLayer* layer);
    // The user data and density calibration blocks that follow a layer's image block.
    void WriteLayerBlocks(CLayer* layer);
    virtual void ImageReadVersion5(CGWorld* image, int index);
    virtual void ImageReadVersion2(CGWorld* image, int index);
    // A picture read from the file (the caller kills it); a frame that is empty fails 1014.
    PicHandle GetPICTBlock(UInt64 position, UInt64 length);
    // Walks the blocks from the mark until the next image block or the end of the file, giving each to the
    // layer or the document.
    virtual void HandleOtherBlocks(CLayerManager* manager, CLayer* layer);
    // Takes a block that is not an image block; false when nothing here takes it.
    virtual bool HandleOtherBlock(CLayerManager* manager, CLayer* layer, UInt64 position, const LiffBlockHeader& block);
    // Sends a LIFF message to every plug-in in list order. 500, 503, 506 and 507 pass the data as it is and
    // ignore the answers; the others pass the block record cleared and write the block a plug-in answers with.
    // A failure out of a plug-in passes on.
    virtual void SendLXMessageToPlugIn(short message, void* data);
    // Offers the block whose data lies at the mark to the plug-ins; one that none takes is kept with the layer
    // (or the document) the blocks being read go with. Answers 1014 without a plug-in manager or without memory
    // for the data, else 0.
    virtual short ReadLXBlockToPlugIn(short message, const LiffBlockHeader* block);
    virtual short ReadLXBlockToPlugIn(short message, short tag, short subID, long long length);
    // While a document is read: the block whose data lies at the mark is held, with the layer (or the document) it
    // goes with, until the read is complete: a read that fails hands nothing to the plug-ins nor keeps anything.
    void HoldBlockForPlugIns(const LiffBlockHeader& block);
    // At the end of a read: the held blocks are offered in the file's order, each with its layer, one whose layer
    // is no longer the document's (the user stopped the read before it was added) left out.
    void OfferHeldBlocks(CLayerManager* manager);
    // The data of a block of that length at the mark; null (the block not taken) when it cannot be read whole.
    OwnedHandle ReadBlockData(long long length);
    // Offers the block's data to the plug-ins; one that none takes is kept (see ReadLXBlockToPlugIn).
    short OfferBlock(short message, short tag, short subID, Handle data);
    // After a layer's own blocks (layer given) or the document's: the plug-ins' blocks, then those kept from
    // the file the layer was read from. The document's kept blocks go before the first image.
    void WritePlugInBlocks(CLayerManager* manager, CLayer* layer);
    void WriteKeptBlocks(const CKeptFileBlocks& blocks);
    // Version 2: the type codes that layer headers did not give, from the pictures.
    void FindPictureTypeCodes();
    // A ratio layer (8-bit or deep grey) whose user data holds "Rmin" and "Rmax" and whose density calibration has
    // no step gets a linear one from those values.
    void AddRatioCalibration(CLayer* layer, UInt32 typeCode);
    void ReadLayerAttributes(CLayer* layer, const LiffLayerHeader& layerHeader);
    // Gives deferred layers of this file their images and reads their pixels together.
    void LoadLayers(const std::vector<CLayer*>& layers);
    // Checks that a document can be written as a LIFF file; answers the number of images it will hold.
    long CountImagesToWrite(CLayerManager* manager);
    // Locks and compresses the layer and those that follow it in the list being written, as many as run at once.
    void PackLayersFrom(CLayer* first);
    void TidyUp();

    LiffFileHeader header;
    LiffIndex index;
    Rect imageRect = { 0, 0, 0, 0 };
    CLayer* topLayer = nullptr;
    // The image blocks written since StartWrite: the count the header finally holds, so that a file written
    // with some of a document's layers (one per file when saving several files) says how many it holds.
    SInt16 imagesWritten = 0;
    // While ImagesWrite runs: its list, and the layers compressed ahead of their turn, locked until written.
    struct PackedLayer {
        CLayer* layer = nullptr;
        std::unique_ptr<CLayerLocker> pass;
        std::unique_ptr<LiffPackedImage> packed;
    };
    CPtrArray<CLayer>* layersToWrite = nullptr;
    // While ImagesRead loads a version-5 file now: the deferred layers made so far.
    std::vector<CLayer*>* layersMade = nullptr;
    std::vector<PackedLayer> packedLayers;
    CScaleBarOverlay* scaleBar = nullptr;
    // While blocks are read or written: where they go, and the owner of the block being offered.
    CLayerManager* blockManager = nullptr;
    CLayer* blockLayer = nullptr;
    OSType offeredOwner = 0;
    // From StartRead to EndRead: the blocks found for the plug-ins.
    struct HeldBlock {
        SInt16 tag = 0;
        SInt16 subID = 0;
        OSType owner = 0;
        CLayer* layer = nullptr;
        OwnedHandle data;
    };
    std::vector<HeldBlock> heldBlocks;
    bool indexOK = false;
    bool blockNotTaken = false;
};
