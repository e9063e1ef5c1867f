/*
 * Loads an icon from one of several resource kinds and draws it in a box with Icon Utilities
 * alignments and transforms. Set drops the old image and loads the new one into the member for its
 * kind; Draw uses whichever member is filled. Colour icons and suites are plotted by the toolbox,
 * while pictures and PNGs are positioned by Place. PNGs are drawn through CoreGraphics, so their
 * transforms are worked out here on an offscreen copy.
 */
#include "controls/MIcon.h"

#include "controls/MOffscreenCGImage.h"
#include "foundation/FailureReporting.h"
#include "foundation/LException.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <algorithm>

namespace {

constexpr ResType kPNGFamily[] = { 'PNGi', 'PN16', 'PN32', 'PN48' };

void ThrowIfError(OSErr error)
{
    if (error != noErr)
        throw LException(error);
}

// The Resource Manager's error for a missing resource, -50 when it reports none.
OSErr MissingError()
{
    OSErr error = ResError();
    return error != noErr ? error : OSErr(paramErr);
}

bool HasIconList(long id)
{
    // With loading off, GetResource finds the resource without reading its data. It has to be
    // turned on again at once, or later calls would return empty handles.
    SetResLoad(false);
    Handle list = GetResource('ICN#', short(id));
    SetResLoad(true);
    return list != nullptr;
}

// The colour bytes of every ARGB pixel moved by c' = c * k + a; alpha is left alone.
void ApplyTransform(UInt8* pixels, size_t count, short transform)
{
    float k = 1, a = 0;
    // Tested first, because this value also contains the bits that the two tests below look for.
    if (transform == kTransformSelectedDisabled) {
        k = 0.5f;
        a = 100;
    } else if (transform & 1) {
        k = 0.5f;
        a = 127;
    } else if (transform & kTransformSelected) {
        k = 0.6f;
        a = -21;
    } else {
        return;
    }
    for (size_t n = 0; n < count; ++n) {
        // Byte 0 is alpha, so the loop starts at 1.
        for (size_t c = 1; c < 4; ++c) {
            UInt8& byte = pixels[n * 4 + c];
            // A byte of 200 becomes 99 when selected, 227 when disabled and 200 when both. The
            // clamp matters for dark bytes: 30 selected comes to -3 and is stored as 0.
            byte = UInt8(std::clamp(float(byte) * k + a, 0.0f, 255.0f));
        }
    }
}

} // namespace

MIcon::MIcon()
    : colourIcon(nullptr)
    , iconSuite(nullptr)
    , picture(nullptr)
    , stretch(kNaturalSize)
{
}

MIcon::MIcon(long id, MIconType type, MStretch mode)
    : MIcon()
{
    // Set before the load. The delegated constructor has already nulled the pointers, which the
    // Dispose inside Set relies on.
    stretch = mode;
    Set(id, type);
}

MIcon::~MIcon()
{
    Dispose();
}

void MIcon::Dispose()
{
    if (colourIcon)
        DisposeCIcon(colourIcon);
    if (iconSuite)
        DisposeIconSuite(iconSuite, true);
    if (picture)
        KillPicture(picture);
    // Nulled because Set and the destructor both come through here, and a stale pointer would be
    // disposed of twice.
    colourIcon = nullptr;
    iconSuite = nullptr;
    picture = nullptr;
    pngImages.clear();
}

OSErr MIcon::LoadPNGs(long id)
{
    for (ResType type : kPNGFamily) {
        Handle data = GetResource(type, short(id));
        if (!data)
            continue;
        // Detached, the data no longer belongs to the resource file and outlives its closing.
        DetachResource(data);
        pngImages.emplace_back(data);
    }
    return pngImages.empty() ? OSErr(resNotFound) : OSErr(noErr);
}

void MIcon::Set(long id, MIconType type)
{
    // The old image goes first, so a failed load leaves the icon empty rather than unchanged.
    Dispose();
    if (id == 0)
        return;
    auto loadPicture = [&] {
        picture = GetPicture(short(id));
        if (!picture)
            return MissingError();
        // GetPicture returns a resource handle; it must be detached before KillPicture may dispose
        // of it. GetCIcon makes its own copy and needs no such step.
        DetachResource(reinterpret_cast<Handle>(picture));
        return OSErr(noErr);
    };
    auto loadColourIcon = [&] {
        colourIcon = GetCIcon(short(id));
        return colourIcon ? OSErr(noErr) : MissingError();
    };
    auto loadSuite = [&] {
        // The check gives resNotFound when there is no icon list, which lets kAnyIcon go on to the
        // picture.
        if (!HasIconList(id))
            return OSErr(resNotFound);
        return GetIconSuite(&iconSuite, short(id), kSelectorAllAvailableData);
    };
    OSErr error = noErr;
    switch (type) {
    case kAnyIcon:
        // Stops at the first kind that loads. The errors of these three are dropped; if the
        // picture fails too, its error is the one raised.
        if (LoadPNGs(id) == noErr || loadColourIcon() == noErr || loadSuite() == noErr)
            break;
        error = loadPicture();
        break;
    case kColourIcon:
        error = loadColourIcon();
        break;
    case kIconSuite:
        error = loadSuite();
        break;
    case kPictureIcon:
        error = loadPicture();
        break;
    case kPNGIcon:
        error = LoadPNGs(id);
        break;
    default:
        break;
    }
    if (error != noErr) {
        Dispose();
        throw LException(error);
    }
}

// Picks an image of exactly the box's width, or else the widest one that fits. With widths 16, 32
// and 48, a box of 40 gets 32, and a box of 12 gets the first image, 16. The result points into
// pngImages and is valid until the next Set.
const MPNGImage* MIcon::ChoosePNGImage(const CRect& box) const
{
    const MPNGImage* candidate = nullptr;
    for (const MPNGImage& png : pngImages) {
        short width = png.GetBounds().Width();
        if (width == box.Width())
            return &png;
        if (!candidate || (width > candidate->GetBounds().Width() && width <= box.Width()))
            candidate = &png;
    }
    return candidate;
}

CRect MIcon::Place(const CRect& image, const CRect& box, short alignment) const
{
    if (stretch == kStretchToFill)
        return box;
    CRect placed = image;
    if (stretch == kScaleToFit)
        placed.ScaleTo(box);
    // Centring is the default for both directions; the alignment then overrides one or both. An
    // image 16 by 16 in a box 32 by 32 at the origin ends at 0, 0 for top left.
    placed.CentreOn(box);
    // The two low bits of an Icon Utilities alignment hold its vertical part.
    switch (alignment & 3) {
    case kAlignTop:
        placed.Place(placed.left, box.top);
        break;
    case kAlignBottom:
        placed.Place(placed.left, short(box.bottom - placed.Height()));
        break;
    case kAlignVerticalCenter:
        placed.CentreV(box);
        break;
    default:
        break;
    }
    // The left alignments; the right ones are left centred, as no caller asks for them.
    if (alignment >= kAlignLeft && alignment <= kAlignBottomLeft)
        placed.Place(box.left, placed.top);
    return placed;
}

void MIcon::Draw(const CRect& box, short alignment, short transform) const
{
    if (colourIcon) {
        Rect target = box;
        if (stretch != kStretchToFill)
            target = Place(CRect((**colourIcon).iconMask.bounds), box, alignment);
        ThrowIfError(PlotCIconHandle(&target, alignment, transform, colourIcon));
    } else if (iconSuite) {
        ThrowIfError(PlotIconSuite(&box, alignment, transform, iconSuite));
    } else if (picture) {
        Rect frame;
        QDGetPictureBounds(picture, &frame);
        Rect target = Place(CRect(frame), box, alignment);
        // Pictures are drawn without the transform.
        DrawPicture(picture, &target);
    } else if (!pngImages.empty()) {
        const MPNGImage* pngImage = ChoosePNGImage(box);
        QX_ASSERT(pngImage);
        CGrafPtr port = nullptr;
        GDHandle device = nullptr;
        // PNGs go to the current port, as the toolbox calls above do.
        GetGWorld(&port, &device);
        MCGContext context(port);
        CGContextSaveGState(context.Get());
        CGContextSetAlpha(context.Get(), 1.0);
        DrawCGImageAsIcon(context, pngImage->GetImage(), box, alignment, transform);
        CGContextRestoreGState(context.Get());
    }
}

void MIcon::DrawCGImageAsIcon(
    MCGContext& context, CGImageRef image, const CRect& box, short alignment, short transform) const
{
    short width = short(CGImageGetWidth(image));
    short height = short(CGImageGetHeight(image));
    CRect placed = Place(CRect(width, height), box, alignment);
    if (transform == kTransformNone) {
        context.DrawImage(image, CGRectOf(placed));
        return;
    }
    // The pixels are changed at the image's own size; scaling to the box happens only in the last
    // drawing step.
    MOffscreenCGImage offscreen(CRect(width, height));
    CGContextSetAlpha(offscreen.Get(), 1.0);
    // Without interpolation the image's pixels arrive in the buffer unsmoothed.
    CGContextSetInterpolationQuality(offscreen.Get(), kCGInterpolationNone);
    offscreen.DrawImage(image, CGRectMake(0, 0, width, height));
    // Treats the buffer as width times height pixels of 4 bytes with no padding between rows, and
    // must run before GetImage hands the result over for drawing.
    ApplyTransform(offscreen.GetBuffer(), size_t(width) * size_t(height), transform);
    context.DrawImage(offscreen.GetImage(), CGRectOf(placed));
}
