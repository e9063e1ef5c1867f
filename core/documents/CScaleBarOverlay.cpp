/*
 * Draws a scale bar over a panorama's image, follows the mouse on it and stores its settings.
 * Clicks and cursor moves arrive through ProviderChanged, are tested with the tool's GetHitPart
 * and change the tool in place. Draw and the mouse handling share the rectangle from
 * GetExposedImageDestRect, so the bar is caught where it is drawn. Settings are stored in two
 * layouts, a document block and a preference record; the writer and reader of each must keep the
 * same field order.
 */
#include "documents/CScaleBarOverlay.h"

#include "documents/CLayerPanorama.h"
#include "documents/CScaleBarOptionsDialog.h"
#include "foundation/CHandleStream.h"
#include "foundation/Failure.h"
#include "foundation/LongCoordinates.h"
#include "foundation/Preferences.h"
#include "foundation/StreamMakers.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/BigEndianReader.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

// The block's own fields take 17 bytes and the six reserved longs 24, which makes the 41 of
// kScaleBarBlockSize.
enum { kMinimumBarWidth = 50, kReservedBlockLongs = 6, kScaleBarPrefVersion = 1 };

bool IsRightCorner(SInt16 corner)
{
    return corner == kScaleBarBottomRight || corner == kScaleBarTopRight;
}

// The corner of the visible rectangle whose quadrant holds the point.
SInt16 QuadrantCorner(Point where, const Rect& visible)
{
    // A point on a middle line counts as right or lower. In a visible area 400 wide and 300 high
    // from (0, 0), h 250 and v 100 give kScaleBarTopRight.
    bool left = where.h < (visible.left + visible.right) / 2;
    bool upper = where.v < (visible.top + visible.bottom) / 2;
    if (left)
        return upper ? kScaleBarTopLeft : kScaleBarBottomLeft;
    return upper ? kScaleBarTopRight : kScaleBarBottomRight;
}

} // namespace

CScaleBarOverlay::CScaleBarOverlay(CLayerPanorama* panorama)
    : COverlay(panorama)
    , tool(panorama->GetCalibration(), 30, 30, 100, 8)
{
    // The base class showed the overlay and made the double-buffer request, which stays.
    shown = false;
    // Must follow the defaults, because a missing or refused record leaves the settings as they
    // stand.
    RestoreSettingsFromPrefs();
}

Rect CScaleBarOverlay::GetExposedImageDestRect() const
{
    Rect visible = { 0, 0, 0, 0 };
    if (!itsOwner)
        return visible;
    Rect dest;
    itsOwner->GetImageDestFrame(&dest);
    LongRect aperture;
    itsOwner->GetAperture(&aperture);
    Rect apertureRect;
    LongToQDRect(&aperture, &apertureRect);
    // SectRect leaves an empty rectangle when the two do not meet, and DrawInArea then draws
    // nothing.
    SectRect(&dest, &apertureRect, &visible);
    return visible;
}

void CScaleBarOverlay::Draw(Rect*)
{
    DrawInArea(GetExposedImageDestRect());
}

void CScaleBarOverlay::DrawInArea(Rect area)
{
    if (EmptyRect(&area) || !itsOwner)
        return;
    tool.Draw(&area, itsOwner->IsPrinting());
}

void CScaleBarOverlay::ShowHide()
{
    shown = !shown;
    if (shown)
        Show();
    else
        Hide();
    ForceUpdate();
    SaveSettingsToPrefs();
}

Boolean CScaleBarOverlay::DoScaleBarOptionsDialog()
{
    CScaleBarOptionsDialog dialog(itsOwner ? itsOwner->GetSupervisor() : nullptr, tool);
    if (dialog.DoModalDialog(kOKCommand) != kOKCommand)
        return false;
    SaveSettingsToPrefs();
    return true;
}

void CScaleBarOverlay::ScaleForZoom(Boolean scale)
{
    tool.scaleForZoom = scale;
}

void CScaleBarOverlay::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason == kOverlayClick && info) {
        // For both overlay reasons info points to a Point. The owner is told that the event was
        // handled only when the bar was hit; a miss does not go on to the base class.
        if (HandleClick(*static_cast<Point*>(info)) && itsOwner)
            itsOwner->SetOverlayHandledEvent(true);
    } else if (reason == kOverlayCursor && info) {
        if (HandleMouseOver(*static_cast<Point*>(info)) && itsOwner)
            itsOwner->SetOverlayHandledEvent(true);
    } else {
        COverlay::ProviderChanged(provider, reason, info);
    }
}

Boolean CScaleBarOverlay::HandleMouseOver(Point where)
{
    short part = tool.GetHitPart(where, GetExposedImageDestRect());
    if (part == kScaleBarNoPart)
        return false;
    if (CursHandle cursor = GetCursor(part == kScaleBarBody ? kScaleBarBodyCursor : kScaleBarEndCursor))
        SetCursor(*cursor);
    return true;
}

void CScaleBarOverlay::MarkChanged()
{
    // Needs an owner; HandleClick has checked for one before the drag begins.
    itsOwner->RedrawVisiblePortion();
    if (CBureaucrat* document = itsOwner->GetSupervisor())
        document->SetChanged(true);
}

Boolean CScaleBarOverlay::HandleClick(Point where)
{
    if (!itsOwner)
        return false;
    Rect visible = GetExposedImageDestRect();
    short part = tool.GetHitPart(where, visible);
    if (part == kScaleBarNoPart)
        return false;
    // The drag is measured from the width at the press, not from the last step, so steps cut off
    // by the limits do not add up.
    const long startWidth = long(tool.barWidth);
    const long halfWidth = (visible.right - visible.left) / 2;
    Point last = where;
    while (StillDown()) {
        itsOwner->Prepare(false);
        Point mouse;
        GetMouse(&mouse);
        if (mouse.h == last.h && mouse.v == last.v)
            continue;
        last = mouse;
        if (part == kScaleBarBody) {
            SInt16 corner = QuadrantCorner(mouse, visible);
            if (corner == tool.corner)
                continue;
            tool.corner = corner;
        } else {
            // At a right-hand corner the free end is the left one, so moving left lengthens the
            // bar.
            long moved = IsRightCorner(tool.GetEffectiveCorner()) ? where.h - mouse.h : mouse.h - where.h;
            // From width 100, 30 outwards gives 130, and 80 inwards gives 20, raised to 50. The
            // half-width limit is applied last, so a view 80 wide gives 40, below the minimum.
            UInt32 width = UInt32(std::min(std::max(startWidth + moved, long(kMinimumBarWidth)), halfWidth));
            if (width == tool.barWidth)
                continue;
            tool.barWidth = width;
        }
        MarkChanged();
    }
    return true;
}

void CScaleBarOverlay::WriteScaleBarSettingsToLiff(LIFFBlockRecord* record)
{
    Handle data = NewHandle(0);
    FailIfNull(data);
    // The handle belongs to this method until it is put into record; a failure while writing
    // disposes of it and leaves record untouched.
    try {
        std::unique_ptr<CHandleStream> stream(NewBetterOutputHandleStream(data));
        stream->PutChar(shown ? 1 : 0);
        stream->PutShort(tool.corner);
        stream->PutShort(SInt16(tool.colour.red));
        stream->PutShort(SInt16(tool.colour.green));
        stream->PutShort(SInt16(tool.colour.blue));
        // The block stores whether the length is hidden, the reverse of showScaleLength; the
        // preference record stores the flag directly.
        stream->PutChar(tool.showScaleLength ? 0 : 1);
        stream->PutLong(SInt32(tool.barWidth));
        stream->PutChar(0);
        stream->PutShort(0);
        for (int n = 0; n < kReservedBlockLongs; ++n)
            stream->PutLong(0);
        stream->Close();
    } catch (...) {
        DisposeHandle(data);
        throw;
    }
    record->tag = kScaleBarBlockTag;
    record->subID = 0;
    record->data = data;
}

void CScaleBarOverlay::ReadScaleBarSettingsFromLiff(const LIFFBlockRecord* record)
{
    if (!record || record->tag != kScaleBarBlockTag || !record->data)
        return;
    std::unique_ptr<CHandleStream> stream(NewBetterInputHandleStream(record->data));
    Boolean storedShown = stream->GetChar() != 0;
    SInt16 corner = stream->GetShort();
    RGBColor colour;
    colour.red = UInt16(stream->GetShort());
    colour.green = UInt16(stream->GetShort());
    colour.blue = UInt16(stream->GetShort());
    Boolean lengthHidden = stream->GetChar() != 0;
    UInt32 barWidth = UInt32(stream->GetLong());
    // The filler that the writer sets to zero is read and dropped.
    stream->GetChar();
    stream->GetShort();
    for (int n = 0; n < kReservedBlockLongs; ++n)
        stream->GetLong();
    stream->Close();
    // Nothing is taken until the whole block has been read.
    shown = storedShown;
    tool.corner = corner;
    tool.colour = colour;
    tool.showScaleLength = !lengthHidden;
    // A stored width of 0 keeps the current one.
    if (barWidth != 0)
        tool.barWidth = barWidth;
}

void CScaleBarOverlay::SaveSettingsToPrefs()
{
    try {
        // Bytes 0 to 3 hold the version as a big-endian long, so setting byte 3 alone writes 1.
        // The bar's width is not in the record, so a new window starts with the constructor's 100.
        std::array<UInt8, kScaleBarPrefSize> record {};
        record[3] = kScaleBarPrefVersion;
        record[4] = shown ? 1 : 0;
        toolbox::StoreBE16(&record[5], UInt16(tool.corner));
        toolbox::StoreBE16(&record[7], tool.colour.red);
        toolbox::StoreBE16(&record[9], tool.colour.green);
        toolbox::StoreBE16(&record[11], tool.colour.blue);
        record[13] = tool.showScaleLength ? 1 : 0;
        Handle data = NewHandle(kScaleBarPrefSize);
        if (!data)
            return;
        BlockMoveData(record.data(), *data, kScaleBarPrefSize);
        if (UpdateOrAddPrefResource(kScaleBarPrefType, kScaleBarPrefID, data, 0) != noErr)
            DisposeHandle(data);
    } catch (...) {
        // The preferences are a convenience: failing to keep them is not reported.
    }
}

void CScaleBarOverlay::RestoreSettingsFromPrefs()
{
    try {
        Handle data = GetPrefResource(kScaleBarPrefType, kScaleBarPrefID, 0);
        if (!data)
            return;
        toolbox::BigEndianReader in(*data, size_t(GetHandleSize(data)));
        UInt32 version = in.Long();
        Boolean storedShown = in.Byte() != 0;
        SInt16 corner = SInt16(in.Word());
        RGBColor colour;
        colour.red = in.Word();
        colour.green = in.Word();
        colour.blue = in.Word();
        Boolean showLength = in.Byte() != 0;
        // The reader works on the handle's own memory, so this must follow the last field.
        DisposeHandle(data);
        // A failed read or another version refuses the whole record; the fields are still only in
        // locals.
        if (!in.Ok() || version != kScaleBarPrefVersion)
            return;
        shown = storedShown;
        tool.corner = corner;
        tool.colour = colour;
        tool.showScaleLength = showLength;
    } catch (...) {
        // A record that cannot be had leaves the settings as they are.
    }
}
