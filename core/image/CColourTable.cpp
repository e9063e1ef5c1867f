/*
 * Holds one colour table handle together with a flag saying whether this object must dispose of
 * it. Tables that are copied or loaded come in through Adopt, which drops the previous one and
 * takes ownership; SetMacCT merely borrows. The editing methods check their indices, change
 * entries in place and finish with CTabChanged, which renews the seed and tells the dependants.
 * Files are read and written by helpers that this class feeds with a file, a type and a seed, and
 * WaveToRGB supplies the colour for the wavelength edit.
 */
#include "image/CColourTable.h"

#include "foundation/CBetterString.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "image/ColourTableFiles.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/ColorPicker.h"
#include "toolbox/ui/Navigation.h"
#include "views/CApplication.h"
#include "views/CNavSession.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr short kWavelengthOutOfRange = 109;

// String list of the colour-table dialogs.
constexpr short kColourTableStrings = 136;
enum : short { kOpenTitle = 34, kSavePrompt = 36, kSaveDefaultName = 37, kSaveTitle = 38, kPickPrompt = 48 };

CTabHandle CopyOf(CTabHandle source)
{
    FailIfNull(source);
    // HandToHand replaces the handle it is given with a copy, so it works on a local and the
    // caller's handle stays untouched.
    Handle copy = reinterpret_cast<Handle>(source);
    if (HandToHand(&copy) != noErr || !copy)
        Failure(memFullErr, 0);
    return reinterpret_cast<CTabHandle>(copy);
}

UInt16 Clamped(long long component)
{
    return UInt16(std::clamp<long long>(component, 0, 65535));
}

// The colour-table file the user picks in the open dialog; false when the user cancels.
bool AskForColourTableFile(MFileSpec* file)
{
    CNavSession session;
    session.options.optionFlags = kNavNoTypePopup | kNavDontAutoTranslate;
    session.options.windowTitle = CNavSession::IndexedString(kColourTableStrings, kOpenTitle);
    session.MakeGetFileDialog(kColourTableFileTypes.data(), kColourTableFileTypes.size());
    if (!session.Run())
        return false;
    *file = session.Chosen();
    return true;
}

// The file the user names in the save dialog; false when the user cancels.
bool AskForSaveFile(MFileSpec* file)
{
    CNavSession session;
    session.options.message = CNavSession::IndexedString(kColourTableStrings, kSavePrompt);
    session.options.saveFileName = CNavSession::IndexedString(kColourTableStrings, kSaveDefaultName);
    session.options.windowTitle = CNavSession::IndexedString(kColourTableStrings, kSaveTitle);
    session.MakePutFileDialog('RAWB');
    if (!session.Run())
        return false;
    *file = session.SaveTarget();
    return true;
}

float IntensityFactor(float lambda)
{
    // Dims both ends of the spectrum: the factor is 1 from 420 to 700 and falls in a straight line
    // to 0.3 at 380 and 780. For example, 400 and 740 both give 0.65.
    double factor = 1.0;
    if (lambda > 700)
        factor = 0.3 + 0.7 * (780 - lambda) / 80;
    else if (lambda < 420)
        factor = 0.3 + 0.7 * (lambda - 380) / 40;
    return float(factor);
}

UInt16 Component(float fraction, float factor)
{
    return UInt16(std::lrint(fraction * 65535.0 * factor));
}

} // namespace

CColourTable::CColourTable()
    : table(nullptr)
    , owned(false)
{
}

// Delegating sets the fields first, because LoadFromResource begins by dropping whatever table
// they describe.
CColourTable::CColourTable(short resourceNumber)
    : CColourTable()
{
    LoadFromResource(resourceNumber);
}

CColourTable::CColourTable(const CColourTable& other)
    : CCollaborator(other)
    , table(nullptr)
    , owned(false)
{
    // The copy owns its table even when the other object merely borrowed its own. An empty source
    // fails in CopyOf.
    Adopt(CopyOf(other.table));
}

CColourTable::CColourTable(CTabHandle source)
    : CColourTable()
{
    Adopt(CopyOf(source));
}

CColourTable& CColourTable::operator=(const CColourTable& other)
{
    return *this = other.table;
}

CColourTable& CColourTable::operator=(CTabHandle source)
{
    CopyMacCT(source);
    return *this;
}

CColourTable::~CColourTable()
{
    DisposeTable();
}

void CColourTable::DisposeTable()
{
    // Resetting both fields makes a second call harmless, which the destructor relies on after an
    // explicit disposal.
    if (owned)
        DisposeCTable(table);
    table = nullptr;
    owned = false;
}

void CColourTable::Adopt(CTabHandle copy)
{
    DisposeTable();
    table = copy;
    owned = true;
}

void CColourTable::SetMacCT(CTabHandle borrowed)
{
    DisposeTable();
    // DisposeTable has just cleared the owned flag, so this handle will be forgotten later rather
    // than disposed of.
    table = borrowed;
}

void CColourTable::CopyMacCT(CTabHandle source)
{
    // Copied before the old table is dropped: assigning a table to itself keeps it.
    Adopt(CopyOf(source));
}

CTabHandle CColourTable::GetMacCTCopy() const
{
    return CopyOf(table);
}

CTabHandle CColourTable::CopyOfMacCT(CTabHandle source)
{
    return source ? CopyOf(source) : nullptr;
}

void CColourTable::LoadFromResource(short number)
{
    DisposeTable();
    // GetCTable hands out a table that the caller must dispose of, so Adopt takes it without
    // another copy. The old table has already gone: a failed load leaves the object empty.
    CTabHandle loaded = GetCTable(number);
    FailIfNoResource(loaded);
    Adopt(loaded);
}

long CColourTable::GetCTSize() const
{
    // ctSize holds the last index, not the count: a table of 256 entries stores 255. That is why
    // loops over a table run up to and including ctSize.
    return table ? (**table).ctSize + 1 : 0;
}

void CColourTable::CheckTable() const
{
    FailIfNull(table);
}

void CColourTable::CheckIndex(long index) const
{
    CheckTable();
    if (index < 0 || index > (**table).ctSize)
        Failure(paramErr, 0);
}

void CColourTable::GetColour(long index, RGBColor* out) const
{
    CheckIndex(index);
    *out = Entries()[index].rgb;
}

void CColourTable::SetColour(long index, const RGBColor* colour)
{
    CheckIndex(index);
    Entries()[index].rgb = *colour;
}

bool CColourTable::SameSeed(CTabHandle other) const
{
    CheckTable();
    FailIfNull(other);
    // Compares seeds alone, without looking at a single colour; IsIdentical does the opposite.
    return (**table).ctSeed == (**other).ctSeed;
}

bool CColourTable::IsIdentical(CTabHandle other) const
{
    CheckTable();
    FailIfNull(other);
    if ((**table).ctSize != (**other).ctSize)
        return false;
    const ColorSpec* theirs = (**other).ctTable;
    for (long i = 0; i <= (**table).ctSize; ++i) {
        const RGBColor& a = Entries()[i].rgb;
        const RGBColor& b = theirs[i].rgb;
        if (a.red != b.red || a.green != b.green || a.blue != b.blue)
            return false;
    }
    return true;
}

void CColourTable::CTabChanged()
{
    CheckTable();
    ::CTabChanged(table);
    // Sent after the seed is renewed, so a dependant that compares seeds already sees the
    // difference.
    BroadcastChange(kColourTableChanged, nullptr);
}

void CColourTable::Offset(long index, long delta)
{
    CheckIndex(index);
    // Beyond one full range the result is clamped anyway; bounding delta keeps the product in range.
    long long change = std::clamp<long long>(delta, -65536, 65536) * 255;
    // One step of delta is 255 in a 16-bit component. A delta of 10 adds 2550, so 64000 would
    // become 66550 and is cut to 65535.
    RGBColor& colour = Entries()[index].rgb;
    colour = { Clamped(colour.red + change), Clamped(colour.green + change), Clamped(colour.blue + change) };
    CTabChanged();
}

void CColourTable::Invert(long index)
{
    CheckIndex(index);
    RGBColor& colour = Entries()[index].rgb;
    colour = { UInt16(65535 - colour.red), UInt16(65535 - colour.green), UInt16(65535 - colour.blue) };
    CTabChanged();
}

void CColourTable::Blend(long first, long last)
{
    CheckIndex(first);
    CheckIndex(last);
    // Both ends were checked before anything is written. With last at or before first no entry
    // changes, though the change is still broadcast below.
    if (last > first) {
        RGBColor running = Entries()[first].rgb;
        const RGBColor end = Entries()[last].rgb;
        const SInt32 span = SInt32(last - first);
        // Differences can be negative, hence the signed 32-bit arithmetic. Steps are truncated to
        // whole numbers: 0 to 65535 over a span of 255 gives exactly 257, while 0 to 100 over a
        // span of 3 runs 33, 66, 99.
        const SInt32 redStep = (SInt32(end.red) - running.red) / span;
        const SInt32 greenStep = (SInt32(end.green) - running.green) / span;
        const SInt32 blueStep = (SInt32(end.blue) - running.blue) / span;
        for (long index = first + 1; index <= last; ++index) {
            running.red = UInt16(running.red + redStep);
            running.green = UInt16(running.green + greenStep);
            running.blue = UInt16(running.blue + blueStep);
            Entries()[index].rgb = running;
        }
    }
    CTabChanged();
}

void CColourTable::Reverse(long first, long last)
{
    CheckIndex(first);
    CheckIndex(last);
    // Only the colours move; each entry keeps its value.
    for (long low = first, high = last; low < high; ++low, --high)
        std::swap(Entries()[low].rgb, Entries()[high].rgb);
    CTabChanged();
}

void CColourTable::Wavelength(long first, long last, double nanometres)
{
    CheckIndex(first);
    CheckIndex(last);
    // Written as a negated range so that NaN is refused too. Fractions are dropped below, so 780.9
    // counts as 780, which WaveToRGB accepts.
    if (!(nanometres >= 380.0 && nanometres < 781.0))
        Failure(paramErr, 0);
    // Black goes in first: when first and last are the same entry, the colour written next wins.
    // Blend then fills the entries between and broadcasts.
    Entries()[last].rgb = { 0, 0, 0 };
    WaveToRGB(short(nanometres), &Entries()[first].rgb);
    Blend(first, last);
}

void CColourTable::EditIndex(long index)
{
    CheckIndex(index);
    Str255 prompt;
    GetIndString(prompt, kColourTableStrings, kPickPrompt);
    const RGBColor current = Entries()[index].rgb;
    RGBColor chosen;
    if (!GetColor(Point { 0, 0 }, prompt, &current, &chosen))
        return;
    Entries()[index].rgb = chosen;
    CTabChanged();
}

void CColourTable::LoadFromFile()
{
    MFileSpec file;
    if (AskForColourTableFile(&file))
        LoadFromFile(file, file.GetType());
}

void CColourTable::LoadFromFile(MFileSpec& file, OSType fileType)
{
    DisposeTable();
    const FSRef& ref = file.GetResolved(false);
    // Types with a clut ID are read as a resource, the others as plain data. Either reader may
    // return null; the table is then still empty and FailIfNull below reports it.
    if (ColourTableClutID(fileType) != 0) {
        OSErr error = noErr;
        CTabHandle loaded = ReadColourTableResource(ref, fileType, &error);
        FailIfOSErr(error);
        if (loaded)
            Adopt(loaded);
    } else if (CTabHandle loaded = ReadColourTableData(ref, fileType, GetCTSeed(), true)) {
        Adopt(loaded);
    }
    FailIfNull(table);
    CTabChanged();
}

void CColourTable::CheckSavable() const
{
    if (!table || (**table).ctSize != kColourFileEntries - 1)
        Failure(paramErr, 0);
}

void CColourTable::SaveToFile() const
{
    // Checked before the dialog, so the user isn't asked for a name in vain. The overload below
    // checks again because it can be called directly.
    CheckSavable();
    MFileSpec file;
    if (AskForSaveFile(&file))
        SaveToFile(file, gSignature);
}

void CColourTable::SaveToFile(MFileSpec& file, OSType creator) const
{
    CheckSavable();
    const ColourFileBytes bytes = ColourTablePlanes(table);
    file.ReplaceFile(bytes.data(), bytes.size(), creator, 'RAWB');
}

short WaveToRGB(short nanometres, RGBColor* out)
{
    if (nanometres < 380 || nanometres > 780)
        return kWavelengthOutOfRange;
    // The bands join without a jump, each component rising or falling in a straight line. At 550,
    // red is 40/70 and green is 1, with no dimming, which gives 37449, 65535, 0.
    const float lambda = nanometres;
    float red = 0, green = 0, blue = 0;
    if (lambda <= 440) {
        red = (440 - lambda) / 60;
        blue = 1;
    } else if (lambda <= 490) {
        green = (lambda - 440) / 50;
        blue = 1;
    } else if (lambda <= 510) {
        green = 1;
        blue = (510 - lambda) / 20;
    } else if (lambda <= 580) {
        red = (lambda - 510) / 70;
        green = 1;
    } else if (lambda <= 645) {
        red = 1;
        green = (645 - lambda) / 65;
    } else {
        red = 1;
    }
    const float factor = IntensityFactor(lambda);
    *out = { Component(red, factor), Component(green, factor), Component(blue, factor) };
    return noErr;
}
