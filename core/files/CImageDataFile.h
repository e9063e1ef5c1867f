#pragma once

// Reads or writes one image file for one file filter: the read path (header, validity, one layer per image,
// deferred loading, end of reading) and the write path (start, one image per layer, end of writing), with the
// work every format shares: making layers, fitting an image of another size into its target, progress and error
// reports, and the preview picture, icon family, calibration, description and application name in the file's
// resource fork. The format supplies the image count, each image's description and its pixels.
//
// A file whose filter can defer stays open after reading: its layers hold only where their images are, and the
// pixels are read when a layer first needs them.

#include "controls/CStagedProcess.h"
#include "documents/CBetterDataFile.h"
#include "files/CFileImageInfo.h"
#include "files/CSFFileInfo.h"
#include "foundation/CPtrArray.h"
#include "image/CDeferredImageSource.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <functional>
#include <vector>

class CFileFilter;
class CGWorld;
class CLayer;
class CLayerManager;

enum : short {
    kFileErrNoImage = 1,
    kFileErrNoLayerWritten = 6,
    kFileErrBadHeader = 7,
    kFileErrBadImage = 8,
    kFileErrSomeImagesBad = 10
};

enum : long { kErrNothingToSave = 1009 };

class CImageDataFile : public CBetterDataFile, public CDeferredImageSource {
public:
    explicit CImageDataFile(CFileFilter* filter = nullptr, CSFSizeOption sizeOption = 0);
    ~CImageDataFile() override;

    // Closes the resource fork, then the data fork; a running safe save is finished (the real file then stays
    // open read-only).
    void Close() override;

    virtual void WriteIconSuite(CLayerManager* manager, CLayer* layer);
    // Draws the layer's (all layers') source frame into the destination after erasing it.
    virtual void RenderLayer(Rect* destination, unsigned char forceDither, CLayer* layer, CLayerManager* manager);
    virtual void RenderLayers(Rect* destination, unsigned char forceDither, CLayerManager* manager);
    // A picture of the layer (null: of all layers), 128 by 128 or at full size; null when no image can be locked.
    virtual PicHandle MakePreview(CLayerManager* manager, CLayer* layer, unsigned char fullSize);
    virtual CLayer* NewLayer(CFileImageInfo& info, CLayerManager* manager, int index);
    virtual CLayer* NewDeferredLayer(CFileImageInfo& info, CLayerManager* manager, int index);
    // Describes the layer's image for writing.
    virtual void StudyLayer(CFileImageInfo& info, CLayer* layer);
    virtual void SetupLayer(CFileImageInfo& info, int index, CLayer* layer);
    // Logs the error code for this file through the file-filter manager.
    virtual void ReportError(short code);
    // Reads the image into the target, fitting it by the size option when its size differs.
    virtual void ImageReadImmediate(CGWorld* target, int index, CFileImageInfo& info);
    virtual CFileFilter* GetFilter();
    virtual CStagedProcess* GetProgress();
    // Starts writing the file of the type by a safe save, whether it exists or not.
    virtual void OpenDataSave(const MFileSpec& spec, unsigned long type);
    virtual void OpenDataLoad(const MFileSpec& spec);
    virtual void SetSizeOption(CSFSizeOption option);
    // Opens (or makes current) the resource fork: the temporary file's during a safe save. With create, a
    // missing fork is made, opened for writing; without, it is opened read-only when there is one.
    virtual void OpenResources(unsigned char create);
    virtual bool ResourcesAreOpen();
    virtual void CloseResources();
    virtual void ReadFileHeader();
    virtual bool ValidFile();
    virtual bool StartRead(CLayerManager* manager);
    virtual bool StartWrite(CLayerManager* manager);
    virtual bool EndRead(CLayerManager* manager);
    virtual bool EndWrite(CLayerManager* manager);
    // The largest width and height of the images; answers how many images are larger than those before them.
    virtual int GetSizes(int* width, int* height);
    virtual bool SetSizes(int width, int height);
    // Writes each layer in order; a list without layers fails 1009 before anything is written.
    virtual void ImagesWrite(CPtrArray<CLayer>* layers);
    virtual void ImagesRead(CLayerManager* manager, unsigned char loadNow);
    virtual void ImageWrite(CLayer* layer, int index);
    virtual CLayer* ImageRead(CLayerManager* manager, int index, unsigned char immediate);
    virtual bool SetImageCount(int count);
    virtual int GetImageCount() = 0;
    virtual void ImageWrite(CGWorld* image, int index, CFileImageInfo& info) = 0;
    // Reads the pixels of image index into an image of the file's size.
    virtual void ImageRead(CGWorld* image, int index, CFileImageInfo& info) = 0;
    void ImageDeferredRead(CLayer* layer, unsigned long position1, unsigned long position2, int index) override;
    virtual void ImageDeferredRead(CGWorld* image, unsigned long position1, unsigned long position2, int index);
    // Whether the deferred read of the image that info describes sets every pixel of the layer's new image, so
    // that the image may take the block of the last one let go without its pixels cleared first; false here.
    virtual bool DeferredReadSetsEveryPixel(const CFileImageInfo& info);
    virtual void SetImageDepthInfo(CFileImageInfo* info, unsigned long typeCode);
    virtual void SetImageInfo(CFileImageInfo* info, int index) = 0;
    virtual void GetImageInfo(CFileImageInfo* info, int index) = 0;
    virtual void CreatePreview(CLayerManager* manager, CLayer* layer);
    virtual void CreateIcon(CLayerManager* manager, CLayer* layer);
    virtual OSType GetType();
    virtual void Attached();

    // A layer ImagesWrite wrote: the number of its image in this file, and whether it was let go once written.
    struct WrittenLayer {
        CLayer* layer = nullptr;
        int image = 0;
        bool letGo = false;
    };
    // With letGo, ImagesWrite lets go of each layer whose pixels it read from the document's file only to write
    // them, once written, where ReadsBackAsHeld says this file gives it back: a document about to take this file
    // as its own then needs memory for a few layers at a time, not for all of them.
    void SetLetsWrittenLayersGo(bool letGo) { mLetsWrittenLayersGo = letGo; }
    // The layers written by the last ImagesWrite, in the order of their images.
    const std::vector<WrittenLayer>& GetWrittenLayers() const { return mWritten; }
    // Whether this file, as indexed now, holds an image for every layer of the list that was let go, so that each
    // can be read from it.
    bool HoldsLayersLetGo(const std::vector<WrittenLayer>& written);
    // Ends a safe save and leaves the file closed: the written contents take the file's name, or, when this
    // fails, the old ones keep it. Unlike Close, nothing is opened again after the exchange, so that a failure
    // always means the file under the name is the old one.
    void CloseSafeLeavingClosed();
    // Whether the layer's image, written into this file, reads back from it as the layer holds it now (pixels,
    // colours, display table), so that the layer may be read from this file instead; false here.
    virtual bool ReadsBackAsHeld(CLayer* layer);
    virtual bool CanOpenForRead();
    virtual bool CanOpenForWrite();

protected:
    // The number a new layer may take after reading: at least wanted, and above every number the read layers carry.
    static long NextFreeLayerNumber(CLayerManager* manager, long wanted);
    // Runs read with the real file's fork current, so that reading works during a safe save; the current fork
    // comes back afterwards, also on failure.
    void ReadFromTrueFile(const std::function<void()>& read);
    // Gives a layer an image for the file's image that info describes: its own reallocated, or a new one of the
    // size ImageBoundsFor gives.
    CGWorld* GiveLayerImage(CLayer* layer, const CFileImageInfo& info);
    // The bounds of a new image for a layer read from the file: the layer's own (the document's); the file's image
    // is fitted into them by the size option.
    virtual void ImageBoundsFor(CLayer* layer, const CFileImageInfo& info, Rect* bounds);
    // Asks whether a file that holds more images than a document can take opens with only its first most; fails
    // silently, the question told, when the answer is no (a run without a user answers no).
    void AgreeToOpenFirstImages(long held, long most);
    // The drawing pass that ImagesRead opens and closes on a layer read now (which loads a deferred image).
    static void PassOverLoadedLayer(CLayer* layer);
    // Records that the layer's image is the next image of this file; every format's layer writer calls it.
    void NoteLayerWritten(CLayer* layer);

    CFileFilter* mFilter;
    OSType mFileType;
    CStagedProcess mProgress;
    ResFileRefNum mResFile;
    CSFSizeOption mSizeOption;

private:
    // What a layer to be written was before ImagesWrite read it: unread, with its stored depth and type code.
    struct LayerBeforeWriting {
        bool unread = false;
        short storedDepth = 0;
        unsigned long typeCode = 0;
    };
    static std::vector<LayerBeforeWriting> LayersBeforeWriting(CPtrArray<CLayer>* layers);
    // Lets go of the layer last written when it was unread before and this file gives it back.
    void LetGoOfWrittenLayer(CLayer* layer, const LayerBeforeWriting& before);

    std::vector<WrittenLayer> mWritten;
    bool mLetsWrittenLayersGo = false;

    void NameLayer(CFileImageInfo& info, CLayer* layer, int index);
    void ReplaceResource(Handle data, ResType type, ResID id);
    void ReadDescription(CLayerManager* manager);
    void WriteDocumentResources(CLayerManager* manager);
    void DrawLayers(Rect* source, Rect* destination, CLayer* layer, CLayerManager* manager);
};
