#pragma once

// The Unicode Converter between Mac Roman and Unicode (UTF-16): the conversions behind file names
// and Core Foundation text. Other encodings are refused with kTextUnsupportedEncodingErr.

#include "toolbox/base/MacErrors.h"
#include "toolbox/base/MacTypes.h"

typedef UInt32 TextEncoding;
typedef UInt32 TextEncodingBase;
typedef UInt32 TextEncodingVariant;
typedef UInt32 TextEncodingFormat;
typedef UInt32 ByteOffset;
typedef void* LogicalAddress;
typedef const void* ConstLogicalAddress;

enum {
    kTextEncodingMacRoman = 0,
    kTextEncodingUnicodeDefault = 0x0100,
    kTextEncodingUnicodeV2_0 = 0x0103,
    kTextEncodingDefaultVariant = 0,
    kTextEncodingDefaultFormat = 0,
    kUnicode16BitFormat = 0,
    kUnicodeUTF8Format = 2
};

enum { kUnicodeUseLatestMapping = -1 };

// Conversion control flags.
enum {
    kUnicodeUseFallbacksBit = 0,
    kUnicodeKeepInfoBit = 1,
    kUnicodeLooseMappingsBit = 5,
    kUnicodeStringUnterminatedBit = 6,
    kUnicodeUseFallbacksMask = 1L << kUnicodeUseFallbacksBit,
    kUnicodeKeepInfoMask = 1L << kUnicodeKeepInfoBit,
    kUnicodeLooseMappingsMask = 1L << kUnicodeLooseMappingsBit,
    kUnicodeStringUnterminatedMask = 1L << kUnicodeStringUnterminatedBit
};

struct UnicodeMapping {
    TextEncoding unicodeEncoding;
    TextEncoding otherEncoding;
    SInt32 mappingVersion;
};
typedef UnicodeMapping* UnicodeMappingPtr;
typedef const UnicodeMapping* ConstUnicodeMappingPtr;

struct OpaqueTextToUnicodeInfo;
struct OpaqueUnicodeToTextInfo;
typedef OpaqueTextToUnicodeInfo* TextToUnicodeInfo;
typedef OpaqueUnicodeToTextInfo* UnicodeToTextInfo;

TextEncoding CreateTextEncoding(
    TextEncodingBase encodingBase, TextEncodingVariant encodingVariant, TextEncodingFormat encodingFormat);
TextEncodingBase GetTextEncodingBase(TextEncoding encoding);
TextEncodingVariant GetTextEncodingVariant(TextEncoding encoding);
TextEncodingFormat GetTextEncodingFormat(TextEncoding encoding);

OSStatus CreateTextToUnicodeInfo(ConstUnicodeMappingPtr iUnicodeMapping, TextToUnicodeInfo* oTextToUnicodeInfo);
OSStatus CreateTextToUnicodeInfoByEncoding(TextEncoding iEncoding, TextToUnicodeInfo* oTextToUnicodeInfo);
OSStatus CreateUnicodeToTextInfo(ConstUnicodeMappingPtr iUnicodeMapping, UnicodeToTextInfo* oUnicodeToTextInfo);
OSStatus CreateUnicodeToTextInfoByEncoding(TextEncoding iEncoding, UnicodeToTextInfo* oUnicodeToTextInfo);
OSStatus DisposeTextToUnicodeInfo(TextToUnicodeInfo* ioTextToUnicodeInfo);
OSStatus DisposeUnicodeToTextInfo(UnicodeToTextInfo* ioUnicodeToTextInfo);

// Mac Roman to UTF-16. Lengths are in bytes. Offset mapping is not supported: *oOffsetCount is set to 0.
// A full output buffer stops the conversion with kTECOutputBufferFullStatus; *oSourceRead and
// *oUnicodeLen tell how far it got.
OSStatus ConvertFromTextToUnicode(TextToUnicodeInfo iTextToUnicodeInfo, ByteCount iSourceLen,
    ConstLogicalAddress iSourceStr, OptionBits iControlFlags, ItemCount iOffsetCount, ByteOffset iOffsetArray[],
    ItemCount* oOffsetCount, ByteOffset oOffsetArray[], ByteCount iOutputBufLen, ByteCount* oSourceRead,
    ByteCount* oUnicodeLen, UniChar oUnicodeStr[]);

// UTF-16 to Mac Roman. A base letter followed by combining marks becomes the precomposed Mac Roman
// letter where there is one. A character Mac Roman lacks stops the conversion with
// kTECUnmappableElementErr, unless kUnicodeUseFallbacksMask is given: then a combining mark is
// dropped, anything else becomes '?', and the result is kTECUsedFallbacksStatus. An unpaired
// surrogate is kTextMalformedInputErr.
OSStatus ConvertFromUnicodeToText(UnicodeToTextInfo iUnicodeToTextInfo, ByteCount iUnicodeLen,
    const UniChar iUnicodeStr[], OptionBits iControlFlags, ItemCount iOffsetCount, ByteOffset iOffsetArray[],
    ItemCount* oOffsetCount, ByteOffset oOffsetArray[], ByteCount iOutputBufLen, ByteCount* oInputRead,
    ByteCount* oOutputLen, LogicalAddress oOutputStr);
