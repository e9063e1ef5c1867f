/*
 * Loads, groups, draws and frees the Toolbox's icon kinds. Each plotting call checks that the
 * handle holds enough bytes, describes them with a temporary bit map or pixel map, and leaves
 * placing, masking and shading to IconPlotter. A suite is a tagged handle with one slot per family
 * member; PlotIconID fills one from resources, plots it and drops it again. Suites hold their
 * members' handles without copying the data, so freeing a suite and freeing its icons are separate
 * decisions.
 */
#include "toolbox/quickdraw/Icons.h"

#include "toolbox/quickdraw/ColorIconReader.h"
#include "toolbox/quickdraw/IconPlotter.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr int kLargeSide = 32;
constexpr int kSmallSide = 16;
// 128 bytes for a large one-bit image and 32 for a small one.
constexpr long kIconBytes = kLargeSide * kLargeSide / 8;
constexpr long kSmallIconBytes = kSmallSide * kSmallSide / 8;

struct SuiteMember {
    ResType type;
    IconSelectorValue selector;
    int side;
    int depth;
};

// The position in this table is also the slot in IconSuiteRecord::members. Lookups by side and
// depth expect both sizes to have depths 1, 4 and 8.
constexpr SuiteMember kMembers[] = {
    { FOUR_CHAR_CODE("ICN#"), kSelectorLarge1Bit, kLargeSide, 1 },
    { FOUR_CHAR_CODE("icl4"), kSelectorLarge4Bit, kLargeSide, 4 },
    { FOUR_CHAR_CODE("icl8"), kSelectorLarge8Bit, kLargeSide, 8 },
    { FOUR_CHAR_CODE("ics#"), kSelectorSmall1Bit, kSmallSide, 1 },
    { FOUR_CHAR_CODE("ics4"), kSelectorSmall4Bit, kSmallSide, 4 },
    { FOUR_CHAR_CODE("ics8"), kSelectorSmall8Bit, kSmallSide, 8 },
};
constexpr int kMemberCount = int(std::size(kMembers));

constexpr UInt32 kSuiteTag = FOUR_CHAR_CODE("suit");

struct IconSuiteRecord {
    UInt32 tag;
    Handle members[kMemberCount];
};

// Accepts a handle only if it has the record's exact size and carries the tag; anything else gives
// null, which the callers turn into paramErr. The pointer leads into the handle's block and is
// good only while that block stays in place.
IconSuiteRecord* SuiteOf(IconSuiteRef suite)
{
    if (!suite || !*suite || GetHandleSize(suite) != Size(sizeof(IconSuiteRecord)))
        return nullptr;
    auto record = reinterpret_cast<IconSuiteRecord*>(*suite);
    return record->tag == kSuiteTag ? record : nullptr;
}

int MemberIndex(ResType type)
{
    for (int i = 0; i < kMemberCount; ++i) {
        if (kMembers[i].type == type)
            return i;
    }
    return -1;
}

int MemberIndex(int side, int depth)
{
    for (int i = 0; i < kMemberCount; ++i) {
        if (kMembers[i].side == side && kMembers[i].depth == depth)
            return i;
    }
    return -1;
}

// False for a null handle, for an emptied one whose master pointer is null, and for a block that
// is too short.
bool Holds(Handle h, long bytes)
{
    return h && *h && GetHandleSize(h) >= bytes;
}

BitMap OneBitMap(Ptr base, int side)
{
    return { base, SInt16(side / 8), { 0, 0, SInt16(side), SInt16(side) } };
}

PixMap IndexedMap(Ptr base, int side, int depth, CTabHandle table)
{
    PixMap map {};
    map.baseAddr = base;
    // The top bit marks the record as a pixel map, which lets it pass where a BitMap is expected.
    // A 32-pixel side at depth 8 gives 0x8000 | 32.
    map.rowBytes = SInt16(0x8000 | (side * depth / 8));
    map.bounds = { 0, 0, SInt16(side), SInt16(side) };
    map.hRes = map.vRes = Fixed(72 << 16);
    map.pixelSize = map.cmpSize = SInt16(depth);
    map.cmpCount = 1;
    map.pixelFormat = OSType(depth);
    map.pmTable = table;
    return map;
}

// Plots the deepest image of one size of the family through that size's mask; noMaskFoundErr when the
// family lacks the mask.
OSErr PlotFamilySize(const IconSuiteRecord& suite, int side, const Rect& rect, const toolbox::IconPlotter& plotter)
{
    long oneBitBytes = side * side / 8;
    Handle maskMember = suite.members[MemberIndex(side, 1)];
    // The one-bit member holds the image followed by the mask, hence twice the size: 256 bytes for
    // a large icon, with the mask at offset 128.
    if (!Holds(maskMember, 2 * oneBitBytes))
        return noMaskFoundErr;
    BitMap mask = OneBitMap(*maskMember + oneBitBytes, side);
    // Depth 8 is tried before 4. A missing or short member is passed over, and if both drop out
    // the one-bit image is drawn.
    for (int depth : { 8, 4 }) {
        Handle member = suite.members[MemberIndex(side, depth)];
        if (!Holds(member, oneBitBytes * depth))
            continue;
        CTabHandle table = GetCTable(short(depth));
        PixMap image = IndexedMap(*member, side, depth, table);
        OSErr err = plotter.Plot(rect, reinterpret_cast<const BitMap*>(&image), &mask);
        // The pixel map refers to the table while drawing, so the table is disposed of only after
        // Plot.
        DisposeCTable(table);
        return err;
    }
    BitMap image = OneBitMap(*maskMember, side);
    return plotter.Plot(rect, &image, &mask);
}

// Whether the icon's handles hold all the rows its pixel map and mask describe.
bool HoldsItsBits(CIconHandle theCIcon)
{
    const CIcon& icon = **theCIcon;
    // The sizes are checked before drawing because the rows are read directly from the handles.
    // The colour pixels lie in iconData, while the mask bits lie in the icon record itself from
    // iconMaskData on: 32 rows of 4 bytes need 128 bytes past that offset.
    int rows = icon.iconPMap.bounds.bottom - icon.iconPMap.bounds.top;
    int maskRows = icon.iconMask.bounds.bottom - icon.iconMask.bounds.top;
    if (rows <= 0 || maskRows <= 0 || icon.iconMask.rowBytes < 0 || !(icon.iconPMap.rowBytes & 0x8000))
        return false;
    long pixelBytes = long(icon.iconPMap.rowBytes & 0x7FFF) * rows;
    long maskBytes = long(icon.iconMask.rowBytes) * maskRows;
    return Holds(icon.iconData, pixelBytes)
        && Holds(reinterpret_cast<Handle>(theCIcon), long(offsetof(CIcon, iconMaskData)) + maskBytes);
}

void ReleaseMember(Handle member)
{
    // A handle that came from a resource file belongs to the Resource Manager and must go back
    // through ReleaseResource; any other is an ordinary handle.
    if (HomeResFile(member) != kResFileNotOpened)
        ReleaseResource(member);
    else
        DisposeHandle(member);
}

} // namespace

Handle GetIcon(short iconID)
{
    return GetResource(FOUR_CHAR_CODE("ICON"), iconID);
}

// Fills the rectangle with the icon, scaled if need be, and drops the error code.
void PlotIcon(const Rect* theRect, Handle theIcon)
{
    PlotIconHandle(theRect, kAlignNone, kTransformNone, theIcon);
}

OSErr PlotIconHandle(const Rect* theRect, IconAlignmentType align, IconTransformType transform, Handle theIcon)
{
    if (!theRect || !Holds(theIcon, kIconBytes))
        return paramErr;
    BitMap image = OneBitMap(*theIcon, kLargeSide);
    // There is no mask, so white pixels are painted as well.
    return toolbox::IconPlotter(align, transform).Plot(*theRect, &image, nullptr);
}

OSErr PlotSICNHandle(const Rect* theRect, IconAlignmentType align, IconTransformType transform, Handle theSICN)
{
    if (!theRect || !Holds(theSICN, kSmallIconBytes))
        return paramErr;
    BitMap image = OneBitMap(*theSICN, kSmallSide);
    // The image is its own mask: the black pixels are drawn and the white ones leave the
    // background showing. Only the first 32 bytes are used, so further icons in the handle are
    // ignored.
    return toolbox::IconPlotter(align, transform).Plot(*theRect, &image, &image);
}

CIconHandle GetCIcon(short iconID)
{
    Handle resource = GetResource(FOUR_CHAR_CODE("cicn"), iconID);
    if (!resource || !*resource)
        return nullptr;
    return toolbox::ColorIconReader::Read(*resource, size_t(GetHandleSize(resource)));
}

void DisposeCIcon(CIconHandle theIcon)
{
    if (!theIcon || !*theIcon)
        return;
    // The inner handles are reached through the icon record, so they go before the record itself.
    DisposeHandle(reinterpret_cast<Handle>((**theIcon).iconPMap.pmTable));
    DisposeHandle((**theIcon).iconData);
    DisposeHandle(reinterpret_cast<Handle>(theIcon));
}

void PlotCIcon(const Rect* theRect, CIconHandle theIcon)
{
    PlotCIconHandle(theRect, kAlignNone, kTransformNone, theIcon);
}

OSErr PlotCIconHandle(const Rect* theRect, IconAlignmentType align, IconTransformType transform, CIconHandle theCIcon)
{
    if (!theRect || !theCIcon || !*theCIcon || !HoldsItsBits(theCIcon))
        return paramErr;
    CIcon& icon = **theCIcon;
    // The maps are copied so that their base addresses can be pointed at the current pixel and
    // mask data without changing the icon.
    PixMap image = icon.iconPMap;
    image.baseAddr = *icon.iconData;
    BitMap mask = icon.iconMask;
    mask.baseAddr = reinterpret_cast<Ptr>(icon.iconMaskData);
    return toolbox::IconPlotter(align, transform).Plot(*theRect, reinterpret_cast<const BitMap*>(&image), &mask);
}

OSErr NewIconSuite(IconSuiteRef* theIconSuite)
{
    if (!theIconSuite)
        return paramErr;
    *theIconSuite = NewHandleClear(sizeof(IconSuiteRecord));
    if (!*theIconSuite)
        return memFullErr;
    reinterpret_cast<IconSuiteRecord*>(**theIconSuite)->tag = kSuiteTag;
    return noErr;
}

// Fills the slots whose selector bits are set. One resource found is enough for success and the
// missing ones stay null; if none is found, the suite is disposed of and the caller's reference
// set to null.
OSErr GetIconSuite(IconSuiteRef* theIconSuite, SInt16 theResID, IconSelectorValue selector)
{
    if (!theIconSuite)
        return paramErr;
    OSErr err = NewIconSuite(theIconSuite);
    if (err != noErr)
        return err;
    IconSuiteRecord* suite = SuiteOf(*theIconSuite);
    bool found = false;
    for (int i = 0; i < kMemberCount; ++i) {
        if (selector & kMembers[i].selector) {
            suite->members[i] = GetResource(kMembers[i].type, theResID);
            found = found || suite->members[i];
        }
    }
    if (found)
        return noErr;
    DisposeIconSuite(*theIconSuite, false);
    *theIconSuite = nullptr;
    return resNotFound;
}

// Stores the handle itself, not a copy, so the caller must keep it alive while the suite uses it.
// A handle already in the slot is replaced without being freed, and null empties the slot.
OSErr AddIconToSuite(Handle theIconData, IconSuiteRef theSuite, ResType theType)
{
    IconSuiteRecord* suite = SuiteOf(theSuite);
    int index = MemberIndex(theType);
    if (!suite || index < 0)
        return paramErr;
    suite->members[index] = theIconData;
    return noErr;
}

// The handle stays in the suite, so disposing of the suite with its data frees it too. An empty
// slot gives resNotFound and a null handle.
OSErr GetIconFromSuite(Handle* theIconData, IconSuiteRef theSuite, ResType theType)
{
    IconSuiteRecord* suite = SuiteOf(theSuite);
    int index = MemberIndex(theType);
    if (!theIconData || !suite || index < 0)
        return paramErr;
    *theIconData = suite->members[index];
    return *theIconData ? OSErr(noErr) : OSErr(resNotFound);
}

OSErr DisposeIconSuite(IconSuiteRef theIconSuite, Boolean disposeData)
{
    IconSuiteRecord* suite = SuiteOf(theIconSuite);
    if (!suite)
        return paramErr;
    // Without disposeData the members survive and remain the responsibility of whoever supplied
    // them.
    if (disposeData) {
        for (Handle member : suite->members) {
            if (member)
                ReleaseMember(member);
        }
    }
    // Clearing the tag first keeps SuiteOf from recognising the block once it has been given up.
    suite->tag = 0;
    DisposeHandle(theIconSuite);
    return noErr;
}

OSErr PlotIconSuite(
    const Rect* theRect, IconAlignmentType align, IconTransformType transform, IconSuiteRef theIconSuite)
{
    IconSuiteRecord* suite = SuiteOf(theIconSuite);
    if (!theRect || !suite)
        return paramErr;
    // The shorter side decides: a 20 x 40 rectangle tries the small icons first, a 32 x 32 one the
    // large.
    bool small = std::min(theRect->right - theRect->left, theRect->bottom - theRect->top) < kLargeSide;
    toolbox::IconPlotter plotter(align, transform);
    for (int side : { small ? kSmallSide : kLargeSide, small ? kLargeSide : kSmallSide }) {
        OSErr err = PlotFamilySize(*suite, side, *theRect, plotter);
        // Only a missing mask leads on to the other size; success or any other error ends the
        // search.
        if (err != noMaskFoundErr)
            return err;
    }
    return noMaskFoundErr;
}

OSErr PlotIconID(const Rect* theRect, IconAlignmentType align, IconTransformType transform, SInt16 theResID)
{
    IconSuiteRef suite = nullptr;
    OSErr err = GetIconSuite(&suite, theResID, kSelectorAllAvailableData);
    if (err != noErr)
        return err;
    err = PlotIconSuite(theRect, align, transform, suite);
    // The members are resources, so the suite goes without its data and they stay with the
    // Resource Manager.
    DisposeIconSuite(suite, false);
    return err;
}
