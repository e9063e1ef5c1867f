#pragma once

// The image compression calls the system makes: the list of compressors and one-frame compression. The
// compressors are those of FFmpeg's QuickTime encoders that Debian's libavcodec has: 'raw ', 'png ', 'jpeg',
// 'rle ' and 'rpza'.

#include "toolbox/quickdraw/QuickDraw.h"

typedef OSType CodecType;

enum : OSErr { codecErr = -8960, noCodecErr = -8961 };
typedef UInt32 CodecQ;
typedef UInt32 CodecFlags;
typedef UInt32 CodecComponent;
typedef CodecComponent CompressorComponent;
typedef CodecComponent DecompressorComponent;

enum : CodecQ {
    codecMinQuality = 0,
    codecLowQuality = 256,
    codecNormalQuality = 512,
    codecHighQuality = 768,
    codecMaxQuality = 1023,
    codecLosslessQuality = 1024
};
enum : CodecComponent { anyCodec = 0, bestFidelityCodec = 0xFFFFFFFEu };

// Format flags: the depths a compressor takes.
enum : UInt32 {
    codecInfoDepth1 = 0x01,
    codecInfoDepth2 = 0x02,
    codecInfoDepth4 = 0x04,
    codecInfoDepth8 = 0x08,
    codecInfoDepth16 = 0x10,
    codecInfoDepth32 = 0x20,
    codecInfoDepth24 = 0x40
};

#pragma pack(push, 2)
struct ImageDescription {
    SInt32 idSize;
    CodecType cType;
    SInt32 resvd1;
    SInt16 resvd2;
    SInt16 dataRefIndex;
    SInt16 version;
    SInt16 revisionLevel;
    SInt32 vendor;
    CodecQ temporalQuality;
    CodecQ spatialQuality;
    SInt16 width;
    SInt16 height;
    Fixed hRes;
    Fixed vRes;
    SInt32 dataSize;
    SInt16 frameCount;
    Str31 name;
    SInt16 depth; // 1-32; 34, 36, 40 for 2-, 4- and 8-bit grey
    SInt16 clutID;
};
#pragma pack(pop)
static_assert(sizeof(ImageDescription) == 86);
typedef ImageDescription* ImageDescriptionPtr;
typedef ImageDescriptionPtr* ImageDescriptionHandle;

struct CodecNameSpec {
    CodecComponent codec;
    CodecType cType;
    Str31 typeName;
    Handle name;
};
struct CodecNameSpecList {
    short count;
    CodecNameSpec list[1];
};
typedef CodecNameSpecList* CodecNameSpecListPtr;

struct CodecInfo {
    Str31 typeName;
    short version;
    short revisionLevel;
    long vendor;
    long decompressFlags;
    long compressFlags;
    long formatFlags;
    UInt8 compressionAccuracy;
    UInt8 decompressionAccuracy;
    unsigned short compressionSpeed;
    unsigned short decompressionSpeed;
    UInt8 compressionLevel;
    UInt8 resvd;
    short minimumHeight;
    short minimumWidth;
    short decompressPipelineLatency;
    short compressPipelineLatency;
    long privateData;
};

typedef void* ICMProgressProcRecordPtr;
typedef void* ICMDataProcRecordPtr;

// The compressors in list order; showAll is ignored (every one is shown). The list is the caller's.
OSErr GetCodecNameList(CodecNameSpecListPtr* list, short showAll);
OSErr DisposeCodecNameList(CodecNameSpecListPtr list);
// noCodecErr for a type or component not in the list; component 0 takes the type's compressor.
OSErr GetCodecInfo(CodecInfo* info, CodecType cType, CodecComponent codec);
OSErr FindCodec(
    CodecType cType, CodecComponent specCodec, CompressorComponent* compressor, DecompressorComponent* decompressor);
OSErr GetMaxCompressionSize(PixMapHandle src, const Rect* srcRect, short colorDepth, CodecQ quality, CodecType cType,
    CompressorComponent codec, long* size);
// Compresses the 32-bit pixel map's rectangle at the depth (a depth the compressor lacks takes its nearest
// deeper one) into data, which must hold GetMaxCompressionSize bytes; the description tells the result.
OSErr FCompressImage(PixMapHandle src, const Rect* srcRect, short colorDepth, CodecQ quality, CodecType cType,
    CompressorComponent codec, CTabHandle ctable, CodecFlags flags, long bufferSize,
    ICMProgressProcRecordPtr progressProc, ICMDataProcRecordPtr dataProc, ImageDescriptionHandle desc, Ptr data);
