/*
 * Converts text between Mac Roman bytes and UTF-16 units. A caller makes an info object for one
 * direction, passes it to the matching convert call and disposes of it at the end. The encoding
 * pair is checked once, when the object is made; the convert calls only test the object for null
 * and keep no state in it, so a stopped conversion is resumed from the counts it gave back.
 * Towards Unicode each byte becomes one unit; towards Mac Roman the units are first grouped into
 * elements, so that a letter and its accents can end as one byte.
 */
#include "toolbox/base/TextEncodingConverter.h"

#include "toolbox/base/LatinLetters.h"
#include "toolbox/base/MacRoman.h"

struct OpaqueTextToUnicodeInfo {
    UnicodeMapping mapping;
};

struct OpaqueUnicodeToTextInfo {
    UnicodeMapping mapping;
};

namespace {

constexpr UInt32 kVariantShift = 16;
constexpr UInt32 kFormatShift = 26;

bool IsMacRoman(TextEncoding encoding)
{
    return GetTextEncodingBase(encoding) == kTextEncodingMacRoman;
}

// Any version of Unicode, in 16-bit form.
bool IsUtf16(TextEncoding encoding)
{
    // Masking off the low byte accepts the whole 0x01xx range, kTextEncodingUnicodeV2_0 (0x0103)
    // included; UTF-8 shares that base but fails on its format.
    return (GetTextEncodingBase(encoding) & 0xFF00) == kTextEncodingUnicodeDefault
        && GetTextEncodingFormat(encoding) == kUnicode16BitFormat;
}

UnicodeMapping MacRomanMapping()
{
    return { CreateTextEncoding(kTextEncodingUnicodeDefault, kTextEncodingDefaultVariant, kUnicode16BitFormat),
        kTextEncodingMacRoman, kUnicodeUseLatestMapping };
}

template <typename Info> OSStatus CreateInfo(ConstUnicodeMappingPtr mapping, Info** info)
{
    if (!mapping || !info)
        return paramErr;
    *info = nullptr;
    // The result is already null here, so a refused pair leaves no stale pointer behind. Only the
    // base of the other encoding is compared; its variant and the mapping version are stored
    // unchecked.
    if (!IsMacRoman(mapping->otherEncoding) || !IsUtf16(mapping->unicodeEncoding))
        return kTextUnsupportedEncodingErr;
    *info = new Info { *mapping };
    return noErr;
}

template <typename Info> OSStatus DisposeInfo(Info** info)
{
    if (!info || !*info)
        return paramErr;
    // The caller's pointer is cleared after the delete, so a second dispose through the same
    // variable gives paramErr instead of freeing twice.
    delete *info;
    *info = nullptr;
    return noErr;
}

bool IsSurrogate(UniChar c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

bool IsHighSurrogate(UniChar c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(UniChar c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// One element of UTF-16 input: how many units it takes and the Mac Roman byte it maps to.
struct Element {
    // 2 for a surrogate pair, 1 plus the number of absorbed marks for a composed letter.
    ByteCount units = 1;
    bool mapped = false;
    bool malformed = false;
    bool combiningMark = false;
    UInt8 byte = 0;
};

// Needs index below count and reads nothing at or past count. The letter e followed by U+0301
// composes to U+00E9 and gives byte 0x8E with units 2.
Element ReadElement(const UniChar* text, ByteCount index, ByteCount count)
{
    Element element;
    UniChar c = text[index];
    if (IsSurrogate(c)) {
        // A proper pair is valid input but stays unmapped. Taking both units together makes it one
        // '?' under fallbacks, not two.
        if (IsHighSurrogate(c) && index + 1 < count && IsLowSurrogate(text[index + 1]))
            element.units = 2;
        else
            element.malformed = true;
        return element;
    }
    element.combiningMark = toolbox::IsCombiningMark(c);
    element.mapped = toolbox::UnicodeToMacRoman(c, &element.byte);
    if (!element.mapped)
        return element;
    // Absorb the combining marks that compose with it into a Mac Roman letter.
    UniChar composed = c;
    while (index + element.units < count) {
        UniChar next = toolbox::ComposeLatinLetter(composed, text[index + element.units]);
        UInt8 byte = 0;
        // Tested before composed, byte and units change, so the element keeps the last letter that
        // Mac Roman has. A mark that does not fit is left to be read as the next element.
        if (!next || !toolbox::UnicodeToMacRoman(next, &byte))
            break;
        composed = next;
        element.byte = byte;
        ++element.units;
    }
    return element;
}

} // namespace

TextEncoding CreateTextEncoding(
    TextEncodingBase encodingBase, TextEncodingVariant encodingVariant, TextEncodingFormat encodingFormat)
{
    // The base takes bits 0 to 15, the variant bits 16 to 25 and the format bits 26 to 31: base
    // 0x0100 with format 2 gives 0x08000100.
    return (encodingBase & 0xFFFF) | ((encodingVariant & 0x3FF) << kVariantShift) | (encodingFormat << kFormatShift);
}

TextEncodingBase GetTextEncodingBase(TextEncoding encoding)
{
    return encoding & 0xFFFF;
}

TextEncodingVariant GetTextEncodingVariant(TextEncoding encoding)
{
    return (encoding >> kVariantShift) & 0x3FF;
}

TextEncodingFormat GetTextEncodingFormat(TextEncoding encoding)
{
    return encoding >> kFormatShift;
}

OSStatus CreateTextToUnicodeInfo(ConstUnicodeMappingPtr iUnicodeMapping, TextToUnicodeInfo* oTextToUnicodeInfo)
{
    return CreateInfo(iUnicodeMapping, oTextToUnicodeInfo);
}

OSStatus CreateTextToUnicodeInfoByEncoding(TextEncoding iEncoding, TextToUnicodeInfo* oTextToUnicodeInfo)
{
    UnicodeMapping mapping = MacRomanMapping();
    // Only this side comes from the caller; the Unicode side stays UTF-16, so an encoding whose
    // base is not Mac Roman is refused by CreateInfo.
    mapping.otherEncoding = iEncoding;
    return CreateInfo(&mapping, oTextToUnicodeInfo);
}

OSStatus CreateUnicodeToTextInfo(ConstUnicodeMappingPtr iUnicodeMapping, UnicodeToTextInfo* oUnicodeToTextInfo)
{
    return CreateInfo(iUnicodeMapping, oUnicodeToTextInfo);
}

OSStatus CreateUnicodeToTextInfoByEncoding(TextEncoding iEncoding, UnicodeToTextInfo* oUnicodeToTextInfo)
{
    UnicodeMapping mapping = MacRomanMapping();
    mapping.otherEncoding = iEncoding;
    return CreateInfo(&mapping, oUnicodeToTextInfo);
}

OSStatus DisposeTextToUnicodeInfo(TextToUnicodeInfo* ioTextToUnicodeInfo)
{
    return DisposeInfo(ioTextToUnicodeInfo);
}

OSStatus DisposeUnicodeToTextInfo(UnicodeToTextInfo* ioUnicodeToTextInfo)
{
    return DisposeInfo(ioUnicodeToTextInfo);
}

OSStatus ConvertFromTextToUnicode(TextToUnicodeInfo iTextToUnicodeInfo, ByteCount iSourceLen,
    ConstLogicalAddress iSourceStr, OptionBits /*iControlFlags*/, ItemCount /*iOffsetCount*/,
    ByteOffset /*iOffsetArray*/[], ItemCount* oOffsetCount, ByteOffset /*oOffsetArray*/[], ByteCount iOutputBufLen,
    ByteCount* oSourceRead, ByteCount* oUnicodeLen, UniChar oUnicodeStr[])
{
    if (oOffsetCount)
        *oOffsetCount = 0;
    if (!iTextToUnicodeInfo || !oSourceRead || !oUnicodeLen || (iSourceLen && !iSourceStr)
        || (iOutputBufLen >= sizeof(UniChar) && !oUnicodeStr))
        return paramErr;
    auto source = static_cast<const UInt8*>(iSourceStr);
    // Counts whole units: a buffer of 5 bytes holds two characters and its last byte stays
    // untouched.
    ByteCount capacity = iOutputBufLen / sizeof(UniChar);
    ByteCount count = iSourceLen < capacity ? iSourceLen : capacity;
    for (ByteCount i = 0; i < count; ++i)
        oUnicodeStr[i] = toolbox::MacRomanToUnicode(source[i]);
    *oSourceRead = count;
    *oUnicodeLen = count * sizeof(UniChar);
    return count < iSourceLen ? OSStatus(kTECOutputBufferFullStatus) : OSStatus(noErr);
}

OSStatus ConvertFromUnicodeToText(UnicodeToTextInfo iUnicodeToTextInfo, ByteCount iUnicodeLen,
    const UniChar iUnicodeStr[], OptionBits iControlFlags, ItemCount /*iOffsetCount*/, ByteOffset /*iOffsetArray*/[],
    ItemCount* oOffsetCount, ByteOffset /*oOffsetArray*/[], ByteCount iOutputBufLen, ByteCount* oInputRead,
    ByteCount* oOutputLen, LogicalAddress oOutputStr)
{
    if (oOffsetCount)
        *oOffsetCount = 0;
    if (!iUnicodeToTextInfo || !oInputRead || !oOutputLen || (iUnicodeLen && !iUnicodeStr)
        || (iOutputBufLen && !oOutputStr))
        return paramErr;
    *oInputRead = 0;
    *oOutputLen = 0;
    // Half a unit at the end refuses the whole input, with both counts already 0.
    if (iUnicodeLen % sizeof(UniChar))
        return kTextMalformedInputErr;
    const bool useFallbacks = iControlFlags & kUnicodeUseFallbacksMask;
    auto output = static_cast<UInt8*>(oOutputStr);
    ByteCount count = iUnicodeLen / sizeof(UniChar);
    ByteCount read = 0;
    ByteCount written = 0;
    OSStatus status = noErr;
    while (read < count) {
        Element element = ReadElement(iUnicodeStr, read, count);
        if (element.malformed) {
            status = kTextMalformedInputErr;
            break;
        }
        if (!element.mapped) {
            if (!useFallbacks) {
                status = kTECUnmappableElementErr;
                break;
            }
            element.byte = '?';
        }
        bool dropped = !element.mapped && element.combiningMark;
        // A dropped mark needs no room, so it is still consumed when the output is full.
        if (!dropped && written == iOutputBufLen) {
            status = kTECOutputBufferFullStatus;
            break;
        }
        if (!dropped)
            output[written++] = element.byte;
        // The loop goes on with this status, which survives to the end unless a malformed element
        // or a full buffer replaces it.
        if (!element.mapped)
            status = kTECUsedFallbacksStatus;
        // Reached only once the element is dealt with. After a stop, *oInputRead therefore points
        // at the element that caused it, and a call with more room can go on from there.
        read += element.units;
    }
    *oInputRead = read * sizeof(UniChar);
    *oOutputLen = written;
    return status;
}
