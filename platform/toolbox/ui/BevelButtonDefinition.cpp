/*
 * Draws a framed button whose face is a colour icon, a picture or the title, and treats its whole
 * bounds as one part. Draw tries DrawContent first and falls back to the title when that draws
 * nothing, then inverts the face while the button is held or its value is not 0. The content is
 * read from the record's keptData, whose entry sizes KeptDataSize lays down.
 */
#include "toolbox/ui/BevelButtonDefinition.h"

#include "toolbox/ui/ControlRecord.h"

#include <cstring>

namespace {

// A picture's own size, centred in box.
Rect CentredPicture(PicHandle picture, const Rect& box)
{
    Rect bounds;
    QDGetPictureBounds(picture, &bounds);
    short width = short(bounds.right - bounds.left);
    short height = short(bounds.bottom - bounds.top);
    // DrawPicture scales to the rectangle it is given, so the result keeps the picture's own size:
    // a width of 10 in a box from 0 to 30 gives left 10 and right 20.
    short left = short((box.left + box.right - width) / 2);
    short top = short((box.top + box.bottom - height) / 2);
    return Rect { top, left, short(top + height), short(left + width) };
}

} // namespace

void BevelButtonDefinition::Draw(ControlRef control) const
{
    const Rect& r = control->bounds;
    EraseRect(&r);
    FrameRect(&r);
    Rect inside = toolbox::InsetBy(r, 1, 1);
    if (!DrawContent(control, inside))
        toolbox::DrawControlText(control->title, toolbox::InsetBy(r, 3, 0), true);
    if (control->hilite == kControlButtonPart || control->value != 0)
        InvertRect(&inside);
}

bool BevelButtonDefinition::DrawContent(ControlRef control, const Rect& box)
{
    auto kept = control->keptData.find(kControlBevelButtonContentTag);
    if (kept == control->keptData.end())
        return false;
    ControlButtonContentInfo content;
    // SetKeptData accepts this tag only at exactly KeptDataSize bytes, so the kept bytes hold one
    // whole structure.
    std::memcpy(&content, kept->second.data(), sizeof content);
    switch (content.contentType) {
    case kControlContentCIconRes:
    case kControlContentCIconHandle: {
        // GetCIcon makes a new icon that must be disposed of after plotting; a handle given in the
        // content stays with whoever set it.
        bool owned = content.contentType == kControlContentCIconRes;
        CIconHandle icon = owned ? GetCIcon(content.u.resID) : content.u.cIconHandle;
        if (!icon)
            return false;
        PlotCIconHandle(&box, kAlignAbsoluteCenter, kTransformNone, icon);
        if (owned)
            DisposeCIcon(icon);
        return true;
    }
    case kControlContentPictRes:
    case kControlContentPictHandle: {
        PicHandle picture
            = content.contentType == kControlContentPictRes ? GetPicture(content.u.resID) : content.u.picture;
        if (!picture)
            return false;
        Rect place = CentredPicture(picture, box);
        DrawPicture(picture, &place);
        return true;
    }
    default:
        return false;
    }
}

ControlPartCode BevelButtonDefinition::TestPart(ControlRef control, Point where) const
{
    return toolbox::PointInRect(where, control->bounds) ? kControlButtonPart : kControlNoPart;
}

// ClampValue then leaves all three numbers alone. With value 0, minimum 256 and maximum 0,
// clamping would raise the maximum and the value to 256, and Draw would show the button inverted.
bool BevelButtonDefinition::ClampsValue() const
{
    return false;
}

Size BevelButtonDefinition::KeptDataSize(ControlDataTag tag) const
{
    switch (tag) {
    case kControlBevelButtonContentTag:
        return Size(sizeof(ControlButtonContentInfo));
    case kControlBevelButtonTransformTag:
    case kControlBevelButtonTextAlignTag:
    case kControlBevelButtonTextOffsetTag:
    case kControlBevelButtonGraphicAlignTag:
    case kControlBevelButtonTextPlaceTag:
    case kControlBevelButtonMenuValueTag:
        return Size(sizeof(SInt16));
    case kControlBevelButtonGraphicOffsetTag:
        return Size(sizeof(Point));
    case kControlBevelButtonCenterPopupGlyphTag:
        return Size(sizeof(Boolean));
    case kControlBevelButtonMenuHandleTag:
        return Size(sizeof(MenuRef));
    default:
        return -1;
    }
}
