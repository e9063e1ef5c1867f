#include "toolbox/appleevents/AECoercion.h"

#include "toolbox/appleevents/AEDescData.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/base/MacRoman.h"
#include "toolbox/storage/Aliases.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace toolbox {

namespace {

struct Number {
    bool integral;
    SInt64 integer;
    double real;
};

std::string PlainBytes(const AEDesc* desc)
{
    const AEDescData* data = DescData(desc);
    if (!data || data->IsStructured())
        return {};
    return std::string(data->bytes.begin(), data->bytes.end());
}

template <typename T> bool ReadValue(const AEDesc* desc, T* value)
{
    const AEDescData* data = DescData(desc);
    if (!data || data->IsStructured() || data->bytes.size() != sizeof(T))
        return false;
    std::memcpy(value, data->bytes.data(), sizeof(T));
    return true;
}

template <typename T> OSErr MakeValue(DescType type, T value, AEDesc* result)
{
    return AECreateDesc(type, &value, sizeof value, result);
}

OSErr MakeText(DescType type, const std::string& text, AEDesc* result)
{
    return AECreateDesc(type, text.data(), Size(text.size()), result);
}

bool ParseNumber(std::string text, Number* number)
{
    auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && space(text.back()))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && space(text[start]))
        ++start;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    if (first == last)
        return false;
    SInt64 integer = 0;
    auto parsed = std::from_chars(first, last, integer);
    if (parsed.ec == std::errc() && parsed.ptr == last) {
        *number = { true, integer, double(integer) };
        return true;
    }
    double real = 0;
    auto parsedReal = std::from_chars(first, last, real);
    if (parsedReal.ec != std::errc() || parsedReal.ptr != last || !std::isfinite(real))
        return false;
    *number = { false, 0, real };
    return true;
}

bool ReadNumber(const AEDesc* from, Number* number)
{
    SInt16 shortValue;
    SInt32 longValue;
    UInt32 unsignedValue;
    SInt64 compValue;
    float single;
    double real;
    switch (from->descriptorType) {
    case typeSInt16:
        return ReadValue(from, &shortValue) && (*number = { true, shortValue, double(shortValue) }, true);
    case typeSInt32:
        return ReadValue(from, &longValue) && (*number = { true, longValue, double(longValue) }, true);
    case typeUInt32:
        return ReadValue(from, &unsignedValue) && (*number = { true, unsignedValue, double(unsignedValue) }, true);
    case typeSInt64:
        return ReadValue(from, &compValue) && (*number = { true, compValue, double(compValue) }, true);
    case typeIEEE32BitFloatingPoint:
        return ReadValue(from, &single) && std::isfinite(single) && (*number = { false, 0, double(single) }, true);
    case typeIEEE64BitFloatingPoint:
        return ReadValue(from, &real) && std::isfinite(real) && (*number = { false, 0, real }, true);
    case typeChar:
        return ParseNumber(PlainBytes(from), number);
    default:
        return false;
    }
}

// The number as an integer between minimum and maximum; reals are rounded to the nearest integer.
bool IntegerIn(const Number& number, SInt64 minimum, SInt64 maximum, SInt64* value)
{
    if (number.integral) {
        *value = number.integer;
    } else {
        double rounded = std::round(number.real);
        if (!(rounded >= -9.2e18 && rounded <= 9.2e18))
            return false;
        *value = SInt64(rounded);
    }
    return *value >= minimum && *value <= maximum;
}

std::string FormatNumber(const Number& number, bool single)
{
    char text[64];
    std::to_chars_result written = number.integral ? std::to_chars(text, text + sizeof text, number.integer)
        : single                                   ? std::to_chars(text, text + sizeof text, float(number.real))
                                                   : std::to_chars(text, text + sizeof text, number.real);
    return std::string(text, written.ptr);
}

OSErr WriteNumber(const Number& number, bool fromSingle, DescType toType, AEDesc* result)
{
    SInt64 value = 0;
    switch (toType) {
    case typeSInt16:
        return IntegerIn(number, -32768, 32767, &value) ? MakeValue(toType, SInt16(value), result)
                                                        : OSErr(errAECoercionFail);
    case typeSInt32:
        return IntegerIn(number, std::numeric_limits<SInt32>::min(), std::numeric_limits<SInt32>::max(), &value)
            ? MakeValue(toType, SInt32(value), result)
            : OSErr(errAECoercionFail);
    case typeUInt32:
        return IntegerIn(number, 0, std::numeric_limits<UInt32>::max(), &value)
            ? MakeValue(toType, UInt32(value), result)
            : OSErr(errAECoercionFail);
    case typeSInt64:
        return IntegerIn(number, std::numeric_limits<SInt64>::min(), std::numeric_limits<SInt64>::max(), &value)
            ? MakeValue(toType, SInt64(value), result)
            : OSErr(errAECoercionFail);
    case typeIEEE32BitFloatingPoint: {
        double real = number.integral ? double(number.integer) : number.real;
        if (std::fabs(real) > double(std::numeric_limits<float>::max()))
            return errAECoercionFail;
        return MakeValue(toType, float(real), result);
    }
    case typeIEEE64BitFloatingPoint:
        return MakeValue(toType, number.integral ? double(number.integer) : number.real, result);
    case typeChar:
        return MakeText(toType, FormatNumber(number, fromSingle), result);
    case typeBoolean:
        return IntegerIn(number, 0, 1, &value) && number.integral ? MakeValue(toType, Boolean(value), result)
                                                                  : OSErr(errAECoercionFail);
    default:
        return errAECoercionFail;
    }
}

bool EqualIgnoringCase(const std::string& text, const char* word)
{
    if (text.size() != std::strlen(word))
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i])
            return false;
    }
    return true;
}

bool ReadBoolean(const AEDesc* from, bool* value)
{
    Boolean byte;
    FourCharCode code;
    Number number;
    switch (from->descriptorType) {
    case typeBoolean:
        return ReadValue(from, &byte) && byte <= 1 && (*value = byte != 0, true);
    case typeTrue:
    case typeFalse:
        return AEGetDescDataSize(from) == 0 && (*value = from->descriptorType == typeTrue, true);
    case typeEnumerated:
        return ReadValue(from, &code) && (code == typeTrue || code == typeFalse) && (*value = code == typeTrue, true);
    case typeChar: {
        std::string text = PlainBytes(from);
        if (EqualIgnoringCase(text, "true") || EqualIgnoringCase(text, "false"))
            return *value = EqualIgnoringCase(text, "true"), true;
        return false;
    }
    case typeSInt16:
    case typeSInt32:
        return ReadNumber(from, &number) && number.integer >= 0 && number.integer <= 1
            && (*value = number.integer != 0, true);
    default:
        return false;
    }
}

bool IsCodeType(DescType type)
{
    return type == typeType || type == typeEnumerated || type == typeKeyword || type == typeProperty
        || type == typeAbsoluteOrdinal;
}

std::string CodeText(FourCharCode code)
{
    std::string text(4, '\0');
    StoreBE32(text.data(), code);
    return text;
}

bool ReadText(const AEDesc* from, std::string* text)
{
    std::string bytes = PlainBytes(from);
    switch (from->descriptorType) {
    case typeChar:
    case typeCharacter:
        *text = bytes;
        return true;
    case typeIntlText:
        if (bytes.size() < 4)
            return false;
        *text = bytes.substr(4);
        return true;
    case typeUnicodeText:
        if (bytes.size() % 2 != 0)
            return false;
        return Utf16ToMacRoman(
            std::u16string_view(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2), text);
    default:
        return false;
    }
}

OSErr WriteText(const std::string& text, DescType toType, AEDesc* result)
{
    switch (toType) {
    case typeChar:
    case typeCharacter:
        return MakeText(toType, text, result);
    case typeIntlText: {
        SInt16 header[2] = { 0, 0 }; // Roman script, English
        std::string data(reinterpret_cast<const char*>(header), sizeof header);
        return MakeText(toType, data + text, result);
    }
    case typeUnicodeText: {
        std::u16string unicode = MacRomanToUtf16(text);
        return AECreateDesc(toType, unicode.data(), Size(unicode.size() * 2), result);
    }
    default:
        return errAECoercionFail;
    }
}

// Fills a list with the numbers as 'long' items.
OSErr MakeLongList(const SInt16* values, int count, AEDesc* result)
{
    OSErr err = AECreateList(nullptr, 0, false, result);
    for (int i = 0; err == noErr && i < count; ++i) {
        SInt32 value = values[i];
        err = AEPutPtr(result, 0, typeSInt32, &value, sizeof value);
    }
    if (err != noErr)
        AEDisposeDesc(result);
    return err;
}

// Reads count numbers that fit a QuickDraw coordinate from a list.
bool ReadCoordinates(const AEDesc* list, SInt16* values, long count)
{
    long items = 0;
    if (AECountItems(list, &items) != noErr || items != count)
        return false;
    for (long i = 0; i < count; ++i) {
        SInt16 value = 0;
        if (AEGetNthPtr(list, i + 1, typeSInt16, nullptr, nullptr, &value, sizeof value, nullptr) != noErr)
            return false;
        values[i] = value;
    }
    return true;
}

// An alias descriptor holds the alias record itself.
bool ResolveAliasData(const std::string& record, FSRef* ref)
{
    Handle alias = nullptr;
    if (record.empty() || PtrToHand(record.data(), &alias, long(record.size())) != noErr)
        return false;
    Boolean changed = false;
    OSErr err = FSResolveAlias(nullptr, reinterpret_cast<AliasHandle>(alias), ref, &changed);
    DisposeHandle(alias);
    return err == noErr;
}

OSErr MakeAlias(const FSRef& ref, AEDesc* result)
{
    AliasHandle alias = nullptr;
    if (FSNewAlias(nullptr, &ref, &alias) != noErr || !alias)
        return errAECoercionFail;
    Handle data = reinterpret_cast<Handle>(alias);
    HLock(data);
    OSErr err = AECreateDesc(typeAlias, *data, GetHandleSize(data), result);
    DisposeHandle(data);
    return err;
}

bool ReadFSRef(const AEDesc* from, FSRef* ref)
{
    FSSpec spec;
    std::string path;
    switch (from->descriptorType) {
    case typeFSRef:
        return ReadValue(from, ref);
    case typeFSS:
        return ReadValue(from, &spec) && FSpMakeFSRef(&spec, ref) == noErr;
    case typeAlias:
        return ResolveAliasData(PlainBytes(from), ref);
    case typeChar:
        path = MacRomanToUtf8(PlainBytes(from));
        return !path.empty() && path.find('\0') == std::string::npos
            && FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), ref, nullptr) == noErr;
    default:
        return false;
    }
}

} // namespace

OSErr AECoercion::Coerce(const AEDesc* from, DescType toType, AEDesc* result)
{
    using Step = OSErr (*)(const AEDesc*, DescType, AEDesc*);
    static const Step steps[]
        = { CoerceGeometry, CoerceStructure, CoerceNumber, CoerceBoolean, CoerceCode, CoerceText, CoerceFile };
    *result = { typeNull, nullptr };
    for (Step step : steps) {
        OSErr err = step(from, toType, result);
        if (err != errAECoercionFail)
            return err;
        AEDisposeDesc(result);
    }
    return errAECoercionFail;
}

OSErr AECoercion::CoerceStructure(const AEDesc* from, DescType toType, AEDesc* result)
{
    const AEDescData* data = DescData(from);
    if (toType == typeAEList) {
        OSErr err = AECreateList(nullptr, 0, false, result);
        return err == noErr ? AEPutDesc(result, 0, from) : err;
    }
    if (!data || !data->IsStructured())
        return errAECoercionFail;
    if (data->kind == AEDescData::Kind::Record && IsRecordType(toType)) {
        OSErr err = AEDuplicateDesc(from, result);
        result->descriptorType = toType;
        return err;
    }
    if (data->kind == AEDescData::Kind::List && data->items.size() == 1)
        return AECoerceDesc(&data->items[0].desc, toType, result);
    return errAECoercionFail;
}

OSErr AECoercion::CoerceNumber(const AEDesc* from, DescType toType, AEDesc* result)
{
    Number number;
    bool flag = false;
    if (ReadNumber(from, &number))
        return WriteNumber(number, from->descriptorType == typeIEEE32BitFloatingPoint, toType, result);
    if (from->descriptorType != typeChar && toType != typeChar && ReadBoolean(from, &flag))
        return WriteNumber({ true, flag, double(flag) }, false, toType, result);
    return errAECoercionFail;
}

OSErr AECoercion::CoerceBoolean(const AEDesc* from, DescType toType, AEDesc* result)
{
    bool value = false;
    if (!ReadBoolean(from, &value))
        return errAECoercionFail;
    switch (toType) {
    case typeBoolean:
        return MakeValue(toType, Boolean(value), result);
    case typeEnumerated:
        return MakeValue(toType, FourCharCode(value ? typeTrue : typeFalse), result);
    case typeChar:
        return MakeText(toType, value ? "true" : "false", result);
    default:
        return errAECoercionFail;
    }
}

OSErr AECoercion::CoerceCode(const AEDesc* from, DescType toType, AEDesc* result)
{
    FourCharCode code = 0;
    if (IsCodeType(from->descriptorType) && ReadValue(from, &code)) {
        if (IsCodeType(toType))
            return MakeValue(toType, code, result);
        if (toType == typeChar)
            return MakeText(toType, CodeText(code), result);
    }
    std::string text;
    if (IsCodeType(toType) && from->descriptorType == typeChar && ReadText(from, &text) && text.size() == 4) {
        code = FOUR_CHAR_CODE({ text[0], text[1], text[2], text[3], 0 });
        return MakeValue(toType, code, result);
    }
    return errAECoercionFail;
}

OSErr AECoercion::CoerceText(const AEDesc* from, DescType toType, AEDesc* result)
{
    std::string text;
    if (!ReadText(from, &text))
        return errAECoercionFail;
    return WriteText(text, toType, result);
}

OSErr AECoercion::CoerceGeometry(const AEDesc* from, DescType toType, AEDesc* result)
{
    Point point;
    Rect rect;
    SInt16 values[4];
    // As lists, points are {h, v} and rectangles {left, top, right, bottom}.
    if (toType == typeQDPoint && from->descriptorType == typeAEList && ReadCoordinates(from, values, 2))
        return MakeValue(toType, Point { values[1], values[0] }, result);
    if (toType == typeQDRectangle && from->descriptorType == typeAEList && ReadCoordinates(from, values, 4))
        return MakeValue(toType, Rect { values[1], values[0], values[3], values[2] }, result);
    if (from->descriptorType == typeQDPoint && toType == typeAEList && ReadValue(from, &point)) {
        SInt16 list[] = { point.h, point.v };
        return MakeLongList(list, 2, result);
    }
    if (from->descriptorType == typeQDRectangle && toType == typeAEList && ReadValue(from, &rect)) {
        SInt16 list[] = { rect.left, rect.top, rect.right, rect.bottom };
        return MakeLongList(list, 4, result);
    }
    return errAECoercionFail;
}

OSErr AECoercion::CoerceFile(const AEDesc* from, DescType toType, AEDesc* result)
{
    FSRef ref;
    if (!ReadFSRef(from, &ref))
        return errAECoercionFail;
    if (toType == typeFSRef)
        return MakeValue(toType, ref, result);
    if (toType == typeAlias)
        return MakeAlias(ref, result);
    if (toType == typeFSS) {
        FSSpec spec;
        if (FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr) != noErr)
            return errAECoercionFail;
        return MakeValue(toType, spec, result);
    }
    if (toType == typeChar) {
        UInt8 path[1024];
        std::string text;
        if (FSRefMakePath(&ref, path, sizeof path) != noErr
            || !Utf8ToMacRoman(reinterpret_cast<const char*>(path), &text))
            return errAECoercionFail;
        return MakeText(toType, text, result);
    }
    return errAECoercionFail;
}

} // namespace toolbox
