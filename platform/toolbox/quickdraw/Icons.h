#pragma once

// Icon Utilities: black-and-white icons ('ICON', 'SICN'), colour icons ('cicn') and icon families
// ('ICN#', 'icl4', 'icl8', 'ics#', 'ics4', 'ics8'), plotted into the current port within its clip.
//
// Alignment: with kAlignNone an icon is stretched over the rectangle; otherwise it keeps its own size
// (shrunk in proportion when the rectangle is smaller) and is placed in the rectangle as the alignment
// says. Transforms: kTransformSelected darkens the icon (each colour halfway to black),
// kTransformDisabled, kTransformOffline and kTransformOpen lighten it (halfway to white); the label
// transforms draw the icon as it is. Icons are drawn in their own colours whatever the port's fore and
// back colours.

#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/QuickDraw.h"

// An icon family without a mask for its images.

typedef SInt16 IconAlignmentType;
enum {
    kAlignNone = 0x00,
    kAlignVerticalCenter = 0x01,
    kAlignTop = 0x02,
    kAlignBottom = 0x03,
    kAlignHorizontalCenter = 0x04,
    kAlignAbsoluteCenter = 0x05,
    kAlignCenterTop = 0x06,
    kAlignCenterBottom = 0x07,
    kAlignLeft = 0x08,
    kAlignCenterLeft = 0x09,
    kAlignTopLeft = 0x0A,
    kAlignBottomLeft = 0x0B,
    kAlignRight = 0x0C,
    kAlignCenterRight = 0x0D,
    kAlignTopRight = 0x0E,
    kAlignBottomRight = 0x0F,
    atNone = kAlignNone,
    atVerticalCenter = kAlignVerticalCenter,
    atTop = kAlignTop,
    atBottom = kAlignBottom,
    atHorizontalCenter = kAlignHorizontalCenter,
    atAbsoluteCenter = kAlignAbsoluteCenter,
    atCenterTop = kAlignCenterTop,
    atCenterBottom = kAlignCenterBottom,
    atLeft = kAlignLeft,
    atCenterLeft = kAlignCenterLeft,
    atTopLeft = kAlignTopLeft,
    atBottomLeft = kAlignBottomLeft,
    atRight = kAlignRight,
    atCenterRight = kAlignCenterRight,
    atTopRight = kAlignTopRight,
    atBottomRight = kAlignBottomRight
};

typedef SInt16 IconTransformType;
enum {
    kTransformNone = 0x00,
    kTransformDisabled = 0x01,
    kTransformOffline = 0x02,
    kTransformOpen = 0x03,
    kTransformLabel1 = 0x0100,
    kTransformSelected = 0x4000,
    kTransformSelectedDisabled = 0x4001,
    kTransformSelectedOffline = 0x4002,
    kTransformSelectedOpen = 0x4003,
    ttNone = kTransformNone,
    ttDisabled = kTransformDisabled,
    ttOffline = kTransformOffline,
    ttOpen = kTransformOpen,
    ttSelected = kTransformSelected,
    ttSelectedDisabled = kTransformSelectedDisabled
};

typedef UInt32 IconSelectorValue;
enum : UInt32 {
    kSelectorLarge1Bit = 0x00000001,
    kSelectorLarge4Bit = 0x00000002,
    kSelectorLarge8Bit = 0x00000004,
    kSelectorSmall1Bit = 0x00000100,
    kSelectorSmall4Bit = 0x00000200,
    kSelectorSmall8Bit = 0x00000400,
    kSelectorAllLargeData = 0x000000FF,
    kSelectorAllSmallData = 0x0000FF00,
    kSelectorAllAvailableData = 0xFFFFFFFF
};

typedef Handle IconSuiteRef;

// A colour icon: its pixel map (pixels in iconData, colours in iconPMap.pmTable), its mask and one-bit
// image (both in iconMaskData: the mask's rows, then the image's).
struct CIcon {
    PixMap iconPMap;
    BitMap iconMask;
    BitMap iconBMap;
    Handle iconData;
    SInt16 iconMaskData[1];
};
typedef CIcon* CIconPtr;
typedef CIconPtr* CIconHandle;

// 'ICON' resource iconID (128 bytes, 32 x 32), or null (ResError tells why).
Handle GetIcon(short iconID);
// Copies a 32 x 32 'ICON' onto the rectangle (srcCopy, scaled).
void PlotIcon(const Rect* theRect, Handle theIcon);
OSErr PlotIconHandle(const Rect* theRect, IconAlignmentType align, IconTransformType transform, Handle theIcon);
// The first 16 x 16 icon of a 'SICN' list, its set pixels drawn in black.
OSErr PlotSICNHandle(const Rect* theRect, IconAlignmentType align, IconTransformType transform, Handle theSICN);

// 'cicn' iconID from the resource chain, copied into a new colour icon; null when missing (ResError)
// or malformed.
CIconHandle GetCIcon(short iconID);
void DisposeCIcon(CIconHandle theIcon);
void PlotCIcon(const Rect* theRect, CIconHandle theIcon);
// noErr; paramErr for a missing rectangle or a malformed icon.
OSErr PlotCIconHandle(const Rect* theRect, IconAlignmentType align, IconTransformType transform, CIconHandle theCIcon);

// The family iconID: each member named by selector that the resource chain has. noErr when any was
// found, else resNotFound.
OSErr GetIconSuite(IconSuiteRef* theIconSuite, SInt16 theResID, IconSelectorValue selector);
OSErr NewIconSuite(IconSuiteRef* theIconSuite);
// Puts data (a handle the suite refers to from now on) into the suite as member theType.
OSErr AddIconToSuite(Handle theIconData, IconSuiteRef theSuite, ResType theType);
OSErr GetIconFromSuite(Handle* theIconData, IconSuiteRef theSuite, ResType theType);
// disposeData: the members are disposed of too (resources are released instead).
OSErr DisposeIconSuite(IconSuiteRef theIconSuite, Boolean disposeData);
// Plots the member that suits the rectangle best: the small icons for rectangles under 32 pixels on a
// side, the deepest image of that size, masked by the size's '#' mask. noErr; paramErr for a bad suite;
// noMaskFoundErr when the suite has no usable image and mask.
OSErr PlotIconSuite(
    const Rect* theRect, IconAlignmentType align, IconTransformType transform, IconSuiteRef theIconSuite);
OSErr PlotIconID(const Rect* theRect, IconAlignmentType align, IconTransformType transform, SInt16 theResID);

// Sets in dstPtr the mask of the one-bit shape in srcPtr: its set pixels and the clear pixels that no path of
// clear horizontal and vertical neighbours joins to the image's edge. Both are images of height rows of words
// 16-bit words, rows srcRow and dstRow bytes apart.
void CalcMask(const void* srcPtr, void* dstPtr, short srcRow, short dstRow, short height, short words);
