/*
 * Builds file names from a set of naming rules and keeps the rules in a preference resource.
 * Construction loads the stored record and falls back to Default. GenerateName joins the enabled
 * parts, or hands over to GenerateDosName when dosNames is set, and passes either result through
 * PlainFileName. SaveSettingsToStream and LoadSettingsFromStream must keep the same fields in the
 * same order, since the record carries no tags or offsets.
 */
#include "files/CSFSaveMultipleFileInfo.h"

#include "foundation/CException.h"
#include "foundation/CHandleStream.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "foundation/StreamMakers.h"
#include "image/CLayer.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr short kPrefLevel = 0;
// Eight words of four bytes, 32 zero bytes in all, close the record; the reader takes them in and
// drops them.
constexpr int kReservedWords = 8;
constexpr long kDosLength = 8;
constexpr long kDosSuffixLength = 3;
constexpr char kReplacement = '-';

void PutWord(CStream& stream, SInt32 value)
{
    // Stored high byte first, so the record does not depend on the processor's byte order.
    UInt8 bytes[4];
    toolbox::StoreBE32(bytes, UInt32(value));
    stream.PutRaw(bytes, sizeof bytes);
}

SInt32 GetWord(CStream& stream)
{
    UInt8 bytes[4];
    stream.GetRaw(bytes, sizeof bytes);
    return toolbox::LoadSignedBE32(bytes);
}

void PutFlag(CStream& stream, bool value)
{
    stream.PutChar(value ? 1 : 0);
}

bool GetFlag(CStream& stream)
{
    return stream.GetChar() != 0;
}

// The text without any of the characters.
CBetterString Without(const CBetterString& text, std::string_view characters)
{
    std::string kept;
    for (char c : text.View()) {
        if (characters.find(c) == std::string_view::npos)
            kept += c;
    }
    return CBetterString(kept.c_str());
}

CBetterString FirstCharacters(const CBetterString& text, long count)
{
    // A negative count is raised to 0, as it would otherwise turn into a huge size and keep the
    // whole text.
    return CBetterString(std::string(text.View().substr(0, size_t(std::max(0L, count)))).c_str());
}

// A name that stays one file inside the chosen folder.
CBetterString PlainFileName(const CBetterString& name)
{
    // Both the classic colon and the slash separate folders in a path, so "a/b:c" becomes "a-b-c".
    // The names "." and ".." mean a folder itself and its parent, and replacing characters cannot
    // mend them.
    std::string text(name.View());
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == ':' || c == '/'; }, kReplacement);
    if (text == "." || text == "..")
        Failure(bdNamErr, 0);
    return CBetterString(text.c_str());
}

} // namespace

CSFSaveMultipleFileInfo::CSFSaveMultipleFileInfo()
{
    if (!LoadFromPrefs())
        Default();
}

// Leaves the base name and the file information alone. With base name "Art" these rules name the
// third layer "Art.0003".
void CSFSaveMultipleFileInfo::Default()
{
    useBaseName = true;
    useLayerName = false;
    useNumber = true;
    numberByPosition = true;
    numberByStartAndStep = false;
    start = 1;
    step = 1;
    padWithZeros = true;
    digits = 4;
    useSuffix = false;
    suffix = "";
    separator = ".";
    selectedLayersOnly = false;
    dosNames = false;
}

bool CSFSaveMultipleFileInfo::LoadFromPrefs()
{
    Handle record = GetPrefResource(kPrefsType, kSettingsID, kPrefLevel);
    if (!record)
        return false;
    // The handle belongs to this method, and the guard frees it on each way out.
    ScopeGuard dispose([record] { DisposeHandle(record); });
    if (GetHandleSize(record) == 0)
        return false;
    // Read into a copy, so that a damaged record changes nothing.
    CSFSaveMultipleFileInfo read(*this);
    // The copy was made by the copy constructor, which does not load preferences, so there is no
    // recursion. It also carries the file information, which the record lacks, through the
    // assignment below.
    try {
        std::unique_ptr<CHandleStream> stream(NewInputHandleStream(record));
        read.LoadSettingsFromStream(*stream);
    } catch (const CException&) {
        return false;
    }
    *this = read;
    return true;
}

void CSFSaveMultipleFileInfo::SaveToPrefs()
{
    Handle record = NewHandle(0);
    FailIfNull(record);
    ScopeGuard dispose([record] { DisposeHandle(record); });
    {
        // The stream lives in its own block, so it is closed and gone, and the handle has its
        // final size, before the record is stored.
        std::unique_ptr<CHandleStream> stream(NewOutputHandleStream(record));
        if (!stream)
            Failure(memFullErr, 0);
        SaveSettingsToStream(*stream);
        stream->Close(); // trims the handle to what was written
    }
    UpdateOrAddPrefResource(kPrefsType, kSettingsID, record, kPrefLevel);
}

void CSFSaveMultipleFileInfo::SaveSettingsToStream(CStream& stream)
{
    baseName.PutPsz(stream);
    for (bool flag : { useBaseName, useLayerName, useNumber, numberByPosition, numberByStartAndStep })
        PutFlag(stream, flag);
    PutWord(stream, start);
    PutWord(stream, step);
    PutFlag(stream, padWithZeros);
    PutWord(stream, digits);
    PutFlag(stream, useSuffix);
    suffix.PutPsz(stream);
    separator.PutPsz(stream);
    PutFlag(stream, selectedLayersOnly);
    PutFlag(stream, dosNames);
    for (int n = 0; n < kReservedWords; ++n)
        PutWord(stream, 0);
}

// Fields are overwritten as they are read, so a failure midway leaves a mixture; LoadFromPrefs
// therefore calls this on a copy.
void CSFSaveMultipleFileInfo::LoadSettingsFromStream(CStream& stream)
{
    baseName.GetPsz(stream);
    for (bool* flag : { &useBaseName, &useLayerName, &useNumber, &numberByPosition, &numberByStartAndStep })
        *flag = GetFlag(stream);
    start = GetWord(stream);
    step = GetWord(stream);
    padWithZeros = GetFlag(stream);
    digits = GetWord(stream);
    useSuffix = GetFlag(stream);
    suffix.GetPsz(stream);
    separator.GetPsz(stream);
    selectedLayersOnly = GetFlag(stream);
    dosNames = GetFlag(stream);
    for (int n = 0; n < kReservedWords; ++n)
        GetWord(stream);
}

// ---- Names ------------------------------------------------------------------------------------------------

CBetterString CSFSaveMultipleFileInfo::LayerName(CLayer* layer) const
{
    // The naming dialog's example has no layer at hand and gets this fixed text.
    if (!layer)
        return CBetterString("MyLayer");
    Str255 name;
    layer->GetLayerName(name);
    // Byte 0 holds the length and the text starts at 1. Zero bytes are replaced because the later
    // conversions through C strings would end the name at the first one.
    std::replace(name + 1, name + 1 + name[0], '\0', kReplacement);
    return CBetterString(name);
}

CBetterString CSFSaveMultipleFileInfo::NumberText(int position, long width) const
{
    // Wide arithmetic keeps a large start or step from overflowing. Start 10 and step 5 give 10 +
    // 2 * 5 = 20 at position 3; with both ways of counting off the number stays 0.
    long long number = 0;
    if (numberByPosition)
        number = position;
    if (numberByStartAndStep)
        number = (long long)start + (long long)(position - 1) * step;
    std::string text = std::to_string(number);
    // A name never holds more than a file name can.
    width = std::min(width, MFileSpec::GetMaxFileNameSize());
    // Padding only lengthens: at width 4, 7 becomes "0007" while 12345 keeps its five digits.
    if (padWithZeros && long(text.size()) < width)
        text.insert(0, size_t(width) - text.size(), '0');
    return CBetterString(text.c_str());
}

CBetterString CSFSaveMultipleFileInfo::GenerateName(int position, CLayer* layer)
{
    if (dosNames)
        return PlainFileName(GenerateDosName(position, layer));
    CBetterString name;
    // The separator is written before a part and only when the name already has text, so none
    // leads the name. "Art", 0002 and "v1" joined by "." give "Art.0002.v1".
    auto add = [&](const CBetterString& part) {
        if (name.length() > 0)
            name += separator;
        name += part;
    };
    if (useBaseName)
        add(baseName);
    if (useLayerName)
        add(LayerName(layer));
    if (useNumber)
        add(NumberText(position, digits));
    if (useSuffix)
        add(suffix);
    return PlainFileName(name);
}

CBetterString CSFSaveMultipleFileInfo::GenerateDosName(int position, CLayer* layer)
{
    CBetterString number;
    long room = kDosLength;
    if (useNumber) {
        // The number takes its characters first and the stem gets what is left of the eight: four
        // digits leave room for four letters.
        number = NumberText(position, std::min<long>(digits, kDosLength));
        room = std::max(0L, kDosLength - number.length());
    }
    CBetterString stem;
    if (useBaseName)
        stem = baseName;
    if (useLayerName) {
        if (stem.length() > 0)
            stem += separator;
        stem += LayerName(layer);
    }
    // Filtering comes before cutting, so dropped characters use up no room. "My Art", "." and
    // "Sky" filter to "MyArtSky", and with number 0002 the name is "MyAr0002".
    CBetterString name = FirstCharacters(FilterForDos(stem), room);
    name += number;
    if (useSuffix) {
        if (name.length() > 0)
            name += ".";
        // Only the suffix itself is filtered, so the dot added above survives; "final" becomes
        // "fin".
        name += FirstCharacters(FilterForDos(suffix), kDosSuffixLength);
    }
    return name;
}

// Drops the characters instead of replacing them, and leaves the argument as it was; the result is
// the returned string.
CBetterString CSFSaveMultipleFileInfo::FilterForDos(CBetterString& text)
{
    return Without(text, " \"'./:\\");
}

CBetterString CSFSaveMultipleFileInfo::FilterForMac(CBetterString& text)
{
    return Without(text, ":");
}
