/*
 * Turns file type codes into display text and an image into a family of six file icons.
 * FileTypeDescription tries its sources in a fixed order and ends with the four characters of the
 * code itself. CreateFileIconSuite has CreateIconFromImage draw each icon in an off-screen port,
 * whose pixels AppendPixels packs into a handle, and then stores that handle as a resource. The
 * table of icon kinds drives both this and IconSourcePixels. A new off-screen port becomes the
 * current port, so whoever asks for one must save the old port first and put it back.
 */
#include "files/FileTypeUtilities.h"

#include "files/CFileFilterManager.h"
#include "foundation/CBetterString.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/SaveFilterRegistry.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/DesktopManager.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "views/CApplication.h"

#include <cstring>

namespace {

enum : short { kTypeDescriptions = 135, kApplicationNameID = 132 };
constexpr short kNoImageError = 666;
const unsigned char kNoName[1] = { 0 };

struct IconKind {
    short size;
    short depth;
    short fold;
    bool mask;
    ResType type;
};

constexpr IconKind kIconKinds[] = {
    { 32, 1, 6, true, 'ICN#' },
    { 32, 8, 6, false, 'icl8' },
    { 32, 4, 6, false, 'icl4' },
    { 16, 1, 3, true, 'ics#' },
    { 16, 8, 3, false, 'ics8' },
    { 16, 4, 3, false, 'ics4' },
};

const IconKind& KindOf(short kind)
{
    // A kind outside 0 to 5 falls back to entry 1, the 32-pixel 8-bit icon, so the table is never
    // read out of range.
    return kind >= 0 && kind < 6 ? kIconKinds[kind] : kIconKinds[1];
}

// The largest square of the bounds, centred, moved to the origin.
Rect CentredSquare(Rect bounds)
{
    // With the origin at 0, right and bottom are the width and height. Bounds 100 wide and 60 high
    // give left 20, right 80, top 0, bottom 60.
    OffsetRect(&bounds, short(-bounds.left), short(-bounds.top));
    short width = bounds.right;
    short height = bounds.bottom;
    if (width > height) {
        bounds.left = short((width - height) / 2);
        bounds.right = short(bounds.left + height);
    } else {
        bounds.top = short((height - width) / 2);
        bounds.bottom = short(bounds.top + width);
    }
    return bounds;
}

// Appends the port's pixels, rows without padding.
void AppendPixels(Handle data, Size offset, CGrafPtr port, short size, short depth)
{
    PixMapHandle pixels = GetPortPixMap(port);
    const long rowBytes = GetPixRowBytes(pixels);
    // Rows in the pixel map can be longer than their pixels, so the two strides differ. A packed
    // row takes 4 bytes at 32 pixels and 1 bit, 8 bytes at 16 pixels and 4 bits.
    const long packedRow = long(size) * depth / 8;
    const char* base = GetPixBaseAddr(pixels);
    for (short row = 0; row < size; ++row)
        std::memcpy(*data + offset + row * packedRow, base + row * rowBytes, size_t(packedRow));
}

struct IconShapes {
    RgnHandle outline;
    RgnHandle flap;
    RgnHandle mask;
};

// Builds the page shape with its bottom right corner folded. For size 32 and fold 6, the outline
// is the square without the corner from 26 to 32, the flap is the triangle (26,26), (32,26),
// (26,32), and the mask is both together. The caller disposes of all three regions.
IconShapes MakeShapes(const Rect& icon, short fold)
{
    IconShapes shapes { NewRgn(), NewRgn(), NewRgn() };
    RectRgn(shapes.outline, &icon);
    Rect corner = { short(icon.bottom - fold), short(icon.right - fold), icon.bottom, icon.right };
    RgnHandle cornerRgn = NewRgn();
    RectRgn(cornerRgn, &corner);
    DiffRgn(shapes.outline, cornerRgn, shapes.outline);
    DisposeRgn(cornerRgn);
    // Until CloseRgn the lines are recorded into the region and the pen is hidden, so nothing
    // shows in the port that is current here.
    OpenRgn();
    MoveTo(short(icon.right - fold), short(icon.bottom - fold));
    LineTo(icon.right, short(icon.bottom - fold));
    LineTo(short(icon.right - fold), icon.bottom);
    LineTo(short(icon.right - fold), short(icon.bottom - fold));
    CloseRgn(shapes.flap);
    UnionRgn(shapes.outline, shapes.flap, shapes.mask);
    return shapes;
}

} // namespace

// The answers are list positions, hence the gaps between them. The 0 for other types also tests as
// false, which sends FileTypeDescription on to the plug-in filters.
short FileTypeToIndex(unsigned long type)
{
    switch (type) {
    case 'PICT':
        return 1;
    case 'JPEG':
        return 2;
    case 'JFIF':
        return 3;
    case 'GIFf':
        return 4;
    case 'TIFF':
        return 5;
    case 'PNTG':
        return 6;
    case 'Liff':
        return 8;
    case 'KRAW':
        return 12;
    case 'Wkjn':
        return 14;
    case 'MONT':
        return 15;
    default:
        return 0;
    }
}

void MakeOSTypeString(unsigned long type, unsigned char* text)
{
    // Writes five bytes and no terminator. For 'PICT' the shift by 24 yields 'P' and the shift by
    // 0 yields 'T'.
    text[0] = 4;
    for (int i = 0; i < 4; ++i)
        text[1 + i] = static_cast<unsigned char>(type >> (24 - 8 * i));
}

OSErr GetAppNameFor(unsigned long creator, unsigned char* name)
{
    // No volume here keeps a desktop database: the one application known by its creator is the running one,
    // named by its resources.
    if (OSType(creator) != gSignature)
        return afpItemNotFound;
    StringHandle text = GetString(kApplicationNameID);
    // GetString can give null while ResError reports no error; the caller must still get a failure
    // then, as name has not been filled.
    if (!text)
        return ResError() != noErr ? ResError() : OSErr(resNotFound);
    // Copies the length byte and the characters, so name needs room for up to 256 bytes.
    std::memcpy(name, *text, size_t((*text)[0]) + 1);
    return noErr;
}

void DrawOSTypeString(unsigned long type)
{
    Str255 text;
    MakeOSTypeString(type, text);
    DrawString(text);
}

void FileTypeDescription(unsigned long type, unsigned char* description, unsigned long)
{
    CBetterString text;
    if (gFileFilterManager)
        text = gFileFilterManager->GetNameOfType(type);
    if (text.length() > 0) {
        text += " file";
    } else if (short index = FileTypeToIndex(type)) {
        text = CBetterString(kTypeDescriptions, index);
    } else if (short filter = MatchFSIndex(type); filter > 0) {
        FSFilterRecord record;
        GetFSFilterRecord(filter, &record);
        Str255 name = {};
        // The whole field is copied, whatever the length of the name in it.
        std::memcpy(name, record.name, sizeof record.name);
        text = name;
    }
    // Tested afresh rather than as a last else, because a source chosen above can itself yield an
    // empty text.
    if (text.length() == 0) {
        Str255 code;
        MakeOSTypeString(type, code);
        text = code;
        text += " file";
    }
    text.GetPStr(description);
}

CGrafPtr CreateOffscreenPort(short depth, Rect* bounds, CTabHandle colours)
{
    CGrafPtr saved = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&saved, &savedDevice);
    GWorldPtr world = nullptr;
    // Only indexed depths use a colour table, so one passed with a depth above 8 is ignored.
    if (NewGWorld(&world, depth, bounds, depth <= 8 ? colours : nullptr, nullptr, 0) != noErr || !world)
        return nullptr;
    PixMapHandle pixels = GetGWorldPixMap(world);
    // The pixels stay locked for the life of the port, which lets AppendPixels hold their base
    // address while it copies.
    LockPixels(pixels);
    std::memset(GetPixBaseAddr(pixels), 0, size_t(GetPixRowBytes(pixels)) * size_t(bounds->bottom - bounds->top));
    SetGWorld(world, nullptr);
    return world;
}

void DisposeOffscreenPort(CGrafPtr port)
{
    if (port)
        DisposeGWorld(port);
}

Handle CreateIconFromImage(CGrafPtr image, short kind)
{
    if (!image)
        return nullptr;
    const IconKind& icon = KindOf(kind);
    CGrafPtr saved = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&saved, &savedDevice);
    // The ports made below become current, so this puts the caller's port back on every way out,
    // including the early returns.
    ScopeGuard restore([&] { SetGWorld(saved, savedDevice); });

    const Rect iconRect = { 0, 0, icon.size, icon.size };
    Rect imageBounds;
    GetPortBounds(image, &imageBounds);
    const Rect source = CentredSquare(imageBounds);
    IconShapes shapes = MakeShapes(iconRect, icon.fold);
    ScopeGuard disposeShapes([&] {
        DisposeRgn(shapes.outline);
        DisposeRgn(shapes.flap);
        DisposeRgn(shapes.mask);
    });

    // An 8-bit icon of 32 pixels takes 1024 bytes and no mask; the 1-bit one takes 128 bytes and
    // another 128 for its mask.
    const Size iconBytes = Size(icon.size) * icon.size * icon.depth / 8;
    const Size maskBytes = icon.mask ? Size(icon.size) * icon.size / 8 : 0;
    Rect bounds = iconRect;
    CGrafPtr port = CreateOffscreenPort(icon.depth, &bounds, nullptr);
    if (!port)
        return nullptr;
    // The port starts with zero bits, which are not white in every depth; erasing fills it with
    // the background colour.
    EraseRect(&iconRect);
    // Keeps the image out of the folded corner.
    SetClip(shapes.outline);
    CopyBits(GetPortBitMapForCopyBits(image), GetPortBitMapForCopyBits(port), &source, &iconRect, srcCopy | ditherCopy,
        nullptr);
    // The fold line runs through the corner that the outline clip leaves out, so the clip must be
    // widened before it is drawn.
    ClipRect(&iconRect);
    FrameRgn(shapes.outline);
    // For size 32 and fold 6 the line runs from (32,25) to (25,31), across the corner.
    MoveTo(iconRect.right, short(iconRect.bottom - icon.fold - 1));
    Line(short(-icon.fold - 1), icon.fold);
    // One handle holds icon and mask, so the mask can be written straight after the icon's bytes.
    Handle data = NewHandleClear(iconBytes + maskBytes);
    if (data)
        AppendPixels(data, 0, port, icon.size, icon.depth);
    DisposeOffscreenPort(port);
    if (!data || !icon.mask)
        return data;
    port = CreateOffscreenPort(1, &bounds, nullptr);
    if (!port) {
        DisposeHandle(data);
        return nullptr;
    }
    EraseRect(&iconRect);
    // Painted pixels become 1 bits in the mask. The flap is part of it, so only the triangle
    // beyond the fold stays transparent.
    PaintRgn(shapes.mask);
    AppendPixels(data, iconBytes, port, icon.size, 1);
    DisposeOffscreenPort(port);
    return data;
}

namespace {

// Adds a one-pixel strip of the bounds at each source column (or row) that shrinking square to size picks, as
// the copy picks them: the first pixel of each run of length / size. False when memory is short.
bool AddPickedStrips(RgnHandle strips, const Rect& bounds, const Rect& square, short size, bool columns)
{
    RgnHandle strip = NewRgn();
    if (!strip)
        return false;
    ScopeGuard dispose([&] { DisposeRgn(strip); });
    const long first = columns ? square.left : square.top;
    const long length = columns ? square.right - square.left : square.bottom - square.top;
    for (long i = 0; i < size; ++i) {
        // The product is formed in long before dividing. A length of 100 shrunk to 32 picks 0, 3,
        // 6 and so on up to 96; a length below size picks some positions twice, which the union
        // absorbs.
        auto at = short(first + i * length / size);
        if (columns)
            SetRectRgn(strip, at, bounds.top, short(at + 1), bounds.bottom);
        else
            SetRectRgn(strip, bounds.left, at, bounds.right, short(at + 1));
        UnionRgn(strips, strip, strips);
        // UnionRgn returns nothing, so running out of memory shows only in QDError. The strips are
        // then incomplete and the caller drops them.
        if (QDError() != noErr)
            return false;
    }
    return true;
}

} // namespace

RgnHandle IconSourcePixels(const Rect& imageBounds)
{
    const Rect square = CentredSquare(imageBounds);
    RgnHandle columns = NewRgn();
    RgnHandle rows = NewRgn();
    ScopeGuard dispose([&] {
        if (columns)
            DisposeRgn(columns);
        if (rows)
            DisposeRgn(rows);
    });
    if (!columns || !rows)
        return nullptr;
    // Kinds of equal size add the same strips again, which leaves the regions unchanged.
    for (const IconKind& kind : kIconKinds) {
        if (!AddPickedStrips(columns, imageBounds, square, kind.size, true)
            || !AddPickedStrips(rows, imageBounds, square, kind.size, false))
            return nullptr;
    }
    // A pixel is read only where a picked column crosses a picked row.
    SectRgn(columns, rows, columns);
    if (QDError() != noErr)
        return nullptr;
    RgnHandle picked = columns;
    // Clearing the variable keeps the guard from disposing of the region, which now belongs to the
    // caller.
    columns = nullptr;
    return picked;
}

OSErr CreateFileIconSuite(const MFileSpec& file, CGrafPtr image)
{
    if (!image)
        return kNoImageError;
    MFileSpec spec(file);
    FSRef ref = spec.GetResolvedFSRef(true);
    ResFileRefNum resources = FSOpenResFile(&ref, fsCurPerm);
    if (resources == kResFileNotOpened)
        return fnfErr;
    // AddResource adds to the current resource file, so the opened fork must be made current
    // first.
    UseResFile(resources);
    for (short kind = 0; kind < 6; ++kind) {
        Handle icon = CreateIconFromImage(image, kind);
        // A kind that cannot be made or added is skipped, and the remaining ones are still stored.
        if (!icon)
            continue;
        AddResource(icon, KindOf(kind).type, kCustomIconID, kNoName);
        if (ResError() != noErr) {
            // A handle that AddResource refused is still an ordinary handle, so it is freed here;
            // an accepted one belongs to the Resource Manager and is released below.
            DisposeHandle(icon);
            continue;
        }
        // Must come before the release, which drops the data from memory.
        WriteResource(icon);
        ReleaseResource(icon);
    }
    CloseResFile(resources);
    if (OSErr err = ResError())
        return err;
    FSSpec fileSpec = spec.GetResolvedFSSpec(true);
    FInfo finder;
    OSErr err = FSpGetFInfo(&fileSpec, &finder);
    if (err != noErr)
        return err;
    // The flag is added to the flags just read, so the file's other Finder settings survive.
    finder.fdFlags |= kHasCustomIcon;
    return FSpSetFInfo(&fileSpec, &finder);
}
