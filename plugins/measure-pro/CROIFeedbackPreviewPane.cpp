/*
 * Draws a picture with a sample box, outline and tag, and animates ants along the edge of its
 * shape. LoadROIPict turns the picture into a region placed where Draw will put the picture;
 * Dawdle frames that region with a pattern it shifts at each step. The setters just store state,
 * so the owner must call Refresh for a change to show. The tag pairs the overlay colour with
 * whichever of black and white contrasts with it.
 */
#include "CROIFeedbackPreviewPane.h"

#include "CMeasureOverlay.h"
#include "CROIMeasureOverlay.h"
#include "MeasureRecordsIO.h"

#include "foundation/Failure.h"
#include "image/AntsSettings.h"
#include "image/CGWorld.h"
#include "views/CDrawingEnvironment.h"

#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/base/Clock.h"

#include <algorithm>

TCL_DEFINE_CLASS_INFO(CROIFeedbackPreviewPane)

namespace {

constexpr short kAntsPatternID = 128;
// Diagonal stripes, for a system without the ants pattern.
constexpr Pattern kStripes = { { 0xF0, 0xE1, 0xC3, 0x87, 0x0F, 0x1E, 0x3C, 0x78 } };
constexpr short kInsetH = 20, kInsetV = 8;
constexpr long kContrastLimit = 20480;
constexpr UInt32 kTicksBetweenSteps = 1;
constexpr RGBColor kBlack = { 0, 0, 0 };
constexpr RGBColor kWhite = { 0xFFFF, 0xFFFF, 0xFFFF };
// The sample tag's number.
constexpr unsigned char kSampleTag[] = { 2, '3', '0' };
// A frame large enough that the tag is never moved back into it.
constexpr Rect kNoFrame = { -32000, -32000, 32000, 32000 };

} // namespace

CROIFeedbackPreviewPane::CROIFeedbackPreviewPane()
    : lastStep(UInt32(TickCount()))
    , antsPattern(kStripes)
{
    // The pattern sources override one another in turn: built-in stripes, this resource, then the
    // pattern named by the user's settings. The bytes are copied, so no handle is kept.
    if (PatHandle pattern = GetPattern(kAntsPatternID))
        antsPattern = **pattern;
    SetupColours();
}

CROIFeedbackPreviewPane::~CROIFeedbackPreviewPane()
{
    if (picture)
        ReleaseResource(reinterpret_cast<Handle>(picture));
}

void CROIFeedbackPreviewPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CPane::IViewTemp(enclosure, supervisor, viewTemplate);
}

void CROIFeedbackPreviewPane::SetupColours()
{
    AntsSettings settings;
    if (!ReadAntsSettings(settings))
        return;
    antsForeground = settings.foreground;
    antsBackground = settings.background;
    if (PatHandle pattern = GetPattern(settings.patternID))
        antsPattern = **pattern;
}

void CROIFeedbackPreviewPane::LoadROIPict(short pictureID)
{
    PicHandle loaded = GetPicture(pictureID);
    if (!loaded) {
        const OSErr error = ResError();
        Failure(error != noErr ? short(error) : short(resNotFound), 0);
    }
    // The Resource Manager can hand back the handle already held when the same picture is loaded
    // again; releasing it would destroy the one just fetched.
    if (picture && picture != loaded)
        ReleaseResource(reinterpret_cast<Handle>(picture));
    picture = loaded;
    CRegion bits;
    Rect imageBounds;
    {
        CGWorld image(picture);
        image.SetDepth(1, nullptr, 0);
        image.GetBitsRgn(bits);
        image.GetSize(&imageBounds);
    }
    const Rect placed = PictureRect();
    // PictureRect needs the picture member, hence the assignment above. A world starting at 0 and
    // a picture placed at 30 shift the region by 30.
    OffsetRgn(bits, short(placed.left - imageBounds.left), short(placed.top - imageBounds.top));
    shape = bits;
}

Rect CROIFeedbackPreviewPane::PaneRect() const
{
    Rect pane;
    const_cast<CROIFeedbackPreviewPane*>(this)->FrameToQDR(&frame, &pane);
    return pane;
}

Rect CROIFeedbackPreviewPane::PictureRect() const
{
    const Rect pane = PaneRect();
    Rect bounds;
    QDGetPictureBounds(picture, &bounds);
    const short width = short(bounds.right - bounds.left), height = short(bounds.bottom - bounds.top);
    // For a pane from 10 to 110 and a picture 40 wide, (10 + 110 - 40) / 2 = 40, so the picture
    // spans 40 to 80.
    const short left = short((pane.left + pane.right - width) / 2);
    const short top = short((pane.top + pane.bottom - height) / 2);
    return { top, left, short(top + height), short(left + width) };
}

Rect CROIFeedbackPreviewPane::BoxRect() const
{
    if (picture)
        return PictureRect();
    Rect box = PaneRect();
    InsetRect(&box, kInsetH, kInsetV);
    return box;
}

Rect CROIFeedbackPreviewPane::TagRect() const
{
    if (tagPosition == kNoTag)
        return {};
    Rect box = BoxRect();
    // Same growth as in Draw, so the tag lines up with the box drawn there.
    InsetRect(&box, -1, -1);
    CMeasureOverlay::SetupText(srcOr);
    const short width = short(StringWidth(kSampleTag) + 2);
    const short position = tagPosition >= kTagTopLeft && tagPosition <= kTagBottomRight ? tagPosition : short(kTagCentred);
    return CROIMeasureOverlay::TagRect(box, width, position, kNoFrame);
}

RGBColor CROIFeedbackPreviewPane::ContrastColour(const RGBColor& colour)
{
    // Pure red gives 0.3 * 65535 = 19660, within the limit, so white; pure green gives 26214, so
    // black.
    const long brightness = long(0.3 * colour.red + 0.4 * colour.green + 0.3 * colour.blue);
    return brightness <= kContrastLimit ? kWhite : kBlack;
}

void CROIFeedbackPreviewPane::Draw(const Rect* area)
{
    CDrawingEnvironment environment;
    if (area)
        EraseRect(area);
    if (picture) {
        const Rect placed = PictureRect();
        DrawPicture(picture, &placed);
    }
    Rect box = BoxRect();
    InsetRect(&box, -1, -1);
    PenNormal();
    const RGBColor contrast = ContrastColour(overlayColour);
    RGBForeColor(&overlayColour);
    RGBBackColor(&contrast);
    if (showBox)
        FrameRect(&box);
    if (showOutline && !shape.Empty()) {
        CRegion outline(shape);
        // Growing the copy by a pixel and taking away the shape leaves a ring just outside it,
        // clear of the ants, which FrameRgn draws inside the edge.
        InsetRgn(outline, -1, -1);
        DiffRgn(outline, shape, outline);
        PenMode(patCopy);
        PaintRgn(outline);
    }
    if (tagPosition != kNoTag) {
        const Rect tag = TagRect();
        // The colours swap here: EraseRect fills with the background, now the overlay colour, and
        // the number is drawn in the contrast.
        RGBForeColor(&contrast);
        RGBBackColor(&overlayColour);
        EraseRect(&tag);
        MoveTo(short(tag.left + 1), short(tag.bottom - 1));
        DrawString(kSampleTag);
    }
    RGBForeColor(&kBlack);
    RGBBackColor(&kWhite);
}

void CROIFeedbackPreviewPane::Dawdle(SInt32* maxSleep)
{
    if (maxSleep)
        *maxSleep = std::min<SInt32>(*maxSleep, 1);
    if (!makeSelection || shape.Empty())
        return;
    const UInt32 now = UInt32(TickCount());
    if (now <= lastStep + kTicksBetweenSteps)
        return;
    lastStep = now;
    Prepare(false);
    CDrawingEnvironment environment;
    // The last of the pattern's 8 rows moves to the top and the others go down by one. patCopy
    // then overwrites the old ants, so nothing needs erasing.
    std::rotate(antsPattern.pat, antsPattern.pat + 7, antsPattern.pat + 8);
    RGBForeColor(&antsForeground);
    RGBBackColor(&antsBackground);
    PenNormal();
    PenPat(&antsPattern);
    PenMode(patCopy);
    PenSize(1, 1);
    FrameRgn(shape);
    RGBForeColor(&kBlack);
    RGBBackColor(&kWhite);
}
