#pragma once

// One TIFF file (the published Tagged Image File Format), uncompressed, one layer per image file directory.
//
// Reading takes either byte order: 1- to 16-bit grey (12-bit also packed, one and a half bytes a sample),
// palette images, RGB of 8 bits a sample in one plane or three, and the 5-bit samples of thousands-of-colours
// pixels. Every offset, count and size is checked against the file before it is used; only one directory's
// tags are loaded at a time, so images can be read in any order and deferred.
//
// Writing makes a big-endian file: each image is its directory followed by the pieces the directory points at
// (a CTiffFileLumpCollection) and the strips of at most 8192 bytes. Colour layers are written as RGB of 8 bits
// a sample, deep grey as 16-bit samples with their maximum, the rest as they are.

#include "CTiffFileLumpCollection.h"
#include "CTiffTag.h"
#include "ImageJDescription.h"
#include "TiffResolution.h"

#include "files/CImageDataFile.h"

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class CDeepGrayGWorld;

// Tags the reader and writer know.
enum : UInt16 {
    kTagNewSubfileType = 254,
    kTagImageWidth = 256,
    kTagImageLength = 257,
    kTagBitsPerSample = 258,
    kTagCompression = 259,
    kTagPhotometric = 262,
    kTagStripOffsets = 273,
    kTagSamplesPerPixel = 277,
    kTagRowsPerStrip = 278,
    kTagStripByteCounts = 279,
    kTagMinSampleValue = 280,
    kTagMaxSampleValue = 281,
    kTagXResolution = 282,
    kTagYResolution = 283,
    kTagPlanarConfiguration = 284,
    kTagImageDescription = 270,
    kTagPageName = 285,
    kTagResolutionUnit = 296,
    kTagColorMap = 320,
    kTagSampleFormat = 339
};

enum : UInt16 { kWhiteIsZero = 0, kBlackIsZero = 1, kPhotometricRGB = 2, kPhotometricPalette = 3 };
enum : UInt16 { kUnsignedSamples = 1 };

// Most images a file may index; the directory chain is not followed further.
constexpr int kMostTiffImages = 32767;
// The largest file a TIFF's 32-bit offsets reach.
constexpr unsigned long long kMostTiffBytes = 0xFFFFFFFFull;

class CTiffImageDataFile : public CImageDataFile {
public:
    explicit CTiffImageDataFile(CFileFilter* filter = nullptr);
    ~CTiffImageDataFile() override;

    // Reading.
    void ReadFileHeader() override;
    // A header of "II" or "MM" and 42, and every directory of the file acceptable; a file of another kind is not
    // valid (false), a damaged or unsupported one fails with the error that tells why.
    bool ValidFile() override;
    bool StartRead(CLayerManager* manager) override;
    int GetImageCount() override;
    bool SetImageCount(int count) override;
    void SetImageInfo(CFileImageInfo* info, int index) override;
    void GetImageInfo(CFileImageInfo* info, int index) override;
    void ImageRead(CGWorld* image, int index, CFileImageInfo& info) override;
    using CImageDataFile::ImageRead;
    // A read clears its image before anything else, or for a deep image and a colour one of RGB rows the rows no
    // strip gives after the others, which sets every pixel of it.
    bool DeferredReadSetsEveryPixel(const CFileImageInfo& info) override;
    // The document's calibration from the resolution tags.
    void SetupLayer(CFileImageInfo& info, int index, CLayer* layer) override;
    void Attached() override;

    virtual int ImageReadGreyScale(CGWorld* image, int index, CFileImageInfo& info);
    virtual int ImageRead24Colour(CGWorld* image, int index, CFileImageInfo& info);
    virtual int ImageRead24ColourPlanar(CGWorld* image, int index, CFileImageInfo& info);
    virtual int ImageRead15Colour(CGWorld* image, int index, CFileImageInfo& info);
    virtual int ImageReadPalette(CGWorld* image, int index, CFileImageInfo& info);
    virtual int ImageReadIPP12Bit(CGWorld* image, int index, CFileImageInfo& info);
    virtual void ReadColourTable(CGWorld* image);

    // Writing.
    bool StartWrite(CLayerManager* manager) override;
    // Fails before writing any image when the layers would make a file larger than a TIFF can address.
    void ImagesWrite(CPtrArray<CLayer>* layers) override;
    using CImageDataFile::ImageWrite;
    void ImageWrite(CGWorld* image, int index, CFileImageInfo& info) override;
    // Ends the directory chain at the last image written.
    bool EndWrite(CLayerManager* manager) override;
    // Deep grey images shown as a read of their values shows them (the file keeps no window).
    bool ReadsBackAsHeld(CLayer* layer) override;
    // The description of a layer as it will be written; layers of a kind TIFF cannot hold fail 1041.
    virtual void StudyForWriting(CFileImageInfo& info, CLayer* layer);

    // The bytes one image of that description takes in a file, its directory and pieces included.
    static unsigned long long ImageFileBytes(const CFileImageInfo& info);
    // Fails kErrTiffTooLarge when images of these descriptions pass the 32-bit offsets.
    static void CheckFileSize(const std::vector<CFileImageInfo>& images);

    // The next-IFD offset of directory index, its tags loaded.
    UInt32 LoadTags(int index);
    bool CheckTags();
    // Indexes the directories; a chain of more than kMostTiffImages opens with its first ones only when the
    // user agrees.
    bool IndexFile();

    // For the tags: fails 1014 unless size bytes from offset lie in the file.
    void CheckInFile(unsigned long long offset, unsigned long long size);
    void ReadAt(unsigned long long offset, void* buffer, unsigned long long size);

protected:
    // A tag of the loaded directory, or null.
    CTiffTag* FindTag(UInt16 tag);
    UInt32 TagValue(UInt16 tag, UInt32 fallback);

    virtual void OutputImageAddTag(UInt16 tag, UInt16 type, UInt32 count, UInt32 value);
    virtual void OutputImageConfigureTag(UInt16 tag, CTiffFileLumpID piece);
    virtual void OutputImageWriteIFD();
    virtual void OutputImageBuildIFD(CGWorld* image, int index, CFileImageInfo& info);
    virtual void OutputImageComputeStripInfo(long width, long height, long depth);
    virtual void OutputImageWritePalette(CGWorld* image);
    virtual long OutputImageComputePaletteInfo(CGWorld* image);
    virtual void OutputImageWriteImage(CGWorld* image, CFileImageInfo& info);
    virtual void OutputImageWriteImage24(CGWorld* image, CFileImageInfo& info);
    virtual UInt16 OutputImageComputePhotometricity(CGWorld* image);

    // Sets the deep samples or the 32-bit pixels of the rows of the image being read that no strip gave as a
    // cleared image has them.
    void ClearUnreadRows(CGWorld* image);
    void MarkRowRead(long y);
    // What an ImageJ description of the loaded directory says; nothing without one.
    ImageJDescription ImageJ();
    // The time of image index's layer from an ImageJ frame interval: the first frame keeps its own, the others
    // follow it by the interval each.
    void StampFrame(int index, CLayer* layer);
    // Shows a deep image over the window its file stores, or else over the window of its values.
    void ApplyDisplayWindow(CGWorld* image);

    // The layer manager given to StartWrite.
    CLayerManager* writeManager = nullptr;

private:
    struct OutputEntry {
        UInt16 tag, type;
        UInt32 count, value;
    };

    // The strips of one plane of rows of line bytes, from strip *strip on, each handed to each (first row, rows,
    // offset) once it is known to lie in the file, until the image's height is reached; fails 1014 when the
    // strips run out first. Answers false at a strip of offset or size 0 (zeroFails: fails 1014), true when done.
    bool VisitStrips(long lineBytes, long height, size_t* strip, bool zeroFails,
        const std::function<void(long y, long rows, UInt32 offset)>& each);
    // Whole rows of line bytes from the strips, from strip *strip on, handed to row (image row, bytes) until the
    // image's height is reached. Answers 0 at a strip of offset or size 0 (zeroFails: fails 1014), 1 when done.
    int WalkStrips(long lineBytes, long height, size_t* strip, bool zeroFails,
        const std::function<void(long row, const UInt8* bytes)>& row);
    long RowsPerStrip(long lineBytes, long height);
    // The buffer strips are read into, at least bytes long; kept from one read to the next unless a row larger
    // than a run made it larger (DropLargeRunBuffer, once its rows are taken).
    UInt8* RunBuffer(size_t bytes);
    void DropLargeRunBuffer();
    // Whether the loaded directory's samples are 8 bits in one plane (for RGB: R, G, B rows).
    bool HasChunkyRGB8();
    // The loaded directory's PhotometricInterpretation; WhiteIsZero when missing or not a number.
    UInt32 Photometric();
    // The depth a palette image's samples are read at: the first BitsPerSample value.
    long PaletteDepth();
    // The bytes of a row of grey samples of the depth as the strips hold them: whole bytes, or packed 12-bit
    // samples (packed set); fails 1014 when the strips fit neither, 0 for depths without rows.
    long StoredGreyLineBytes(long depth, long width, bool* packed);
    // Fails 1014 unless every strip the reader of image index takes lies in the file, so that a damaged image is
    // refused when the file is opened rather than when its pixels are first needed.
    void CheckStrips(int index);
    // The directories of the chain from offset on that seen does not hold yet, each added to it.
    long CountDirectories(UInt32 offset, std::unordered_set<UInt32>* seen);
    // The resolution tags of the document being written.
    TiffResolution DocumentResolution() const;
    // Adds bytes to what goes to the file; FlushChunk writes them out.
    void Put(const void* bytes, size_t size);
    // Room for size bytes made at the end of what goes to the file, and the bytes made there added to it.
    UInt8* Room(size_t size);
    void Added(size_t size);
    void FlushChunk();
    void WriteBigEndian16(UInt16 value);
    void WriteBigEndian32(UInt32 value);
    void WritePieces(CGWorld* image, CFileImageInfo& info);
    void WriteStripTable(bool offsets);

    // Reading.
    std::vector<UInt32> ifdOffsets;
    std::vector<std::unique_ptr<CTiffTag>> tags;
    int loadedIFD = -1;
    int imageCount = 0;
    bool swapped = false;
    UInt8 header[8] = {};
    UInt32 firstIFD = 0;
    UInt32 nextIFD = 0;
    unsigned long long fileLength = 0;
    // What the first directory's ImageJ description says: ImageJ describes its stacks there alone.
    ImageJDescription imageJ;
    SInt64 firstFrameTime = 0;
    // While an image is read straight into its pixels: 1 for each of its rows no strip has given yet.
    std::vector<UInt8> unreadRows;
    std::unique_ptr<UInt8[]> runBuffer;
    size_t runBytes = 0;
    // The user agreed to open the first kMostTiffImages of a longer chain: indexing again does not ask again.
    bool firstImagesAgreed = false;

    // Writing.
    int imagesToWrite = 0;
    std::vector<OutputEntry> outputIFD;
    UInt32 outputNextIFD = 0;
    long totalImageBytes = 0;
    long paletteBytes = 0;
    long stripCount = 0;
    long bytesPerFullStrip = 0;
    long lineBytes = 0;
    long rowsPerStrip = 0;
    UInt16 photometric = 0;
    UInt32 imageDataOffset = 0;
    CTiffFileLumpCollection pieces;
    unsigned long long lastNextField = 0;
    std::unique_ptr<UInt8[]> chunk;
    size_t chunkUsed = 0;
    size_t chunkCapacity = 0;
};
