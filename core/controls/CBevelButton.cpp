/*
 * Puts a Control Manager bevel button over the pane's frame and passes its settings straight to
 * it. The constructor and the template route both end in CommonInit, which makes the control;
 * MakeControl can also be called later to replace it. The text, graphic and pop-up settings travel
 * through SetTag and GetTag and live in the control, and this class keeps no copy of them.
 */
#include "controls/CBevelButton.h"

#include "foundation/Failure.h"

namespace {

// The normal bevel button with its menu at the right.
constexpr short kBevelButtonWithMenuOnRight = 41;

} // namespace

TCL_DEFINE_CLASS_INFO(CBevelButton)

CBevelButton::CBevelButton()
    : behaviour(0)
{
}

CBevelButton::CBevelButton(
    short aBehaviour, CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl, short vEncl)
    : CControl(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY)
    , behaviour(aBehaviour)
{
    CommonInit();
}

void CBevelButton::CommonInit()
{
    // When this runs from the constructor it reaches CBevelButton's own MakeControl; a subclass's
    // override is not in force yet.
    MakeControl();
    SetWantsClicks(true);
}

void CBevelButton::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CControl::IViewTemp(enclosure, supervisor, viewTemplate);
    CommonInit();
}

void CBevelButton::MakeControl()
{
    short value = 0;
    if (macControl) {
        // Read before the old control goes. Settings made through the data tags are not carried
        // over, so the caller has to set them again.
        value = GetControlValue(macControl);
        Prepare(true);
        // With the pen hidden, disposing of the old control does no pen drawing; ShowPen must
        // balance this call, since the two nest.
        HidePen();
        DisposeControl(macControl);
        macControl = nullptr;
        ShowPen();
    }
    MakeMacControl(reinterpret_cast<ConstStr255Param>(""), value, behaviour, 0, kBevelButtonWithMenuOnRight);
    SetControlValue(macControl, value);
    UpdateControlVisibility();
}

void CBevelButton::SetCurrentMenuItem(short item)
{
    // A missing control is reported as errUnknownControl, through the same Failure as an error
    // from the Control Manager.
    OSErr err = macControl ? SetBevelButtonMenuValue(macControl, item) : OSErr(errUnknownControl);
    if (err != noErr)
        Failure(err, 0);
}

short CBevelButton::GetCurrentMenuItem()
{
    SInt16 item = 0;
    OSErr err = macControl ? GetBevelButtonMenuValue(macControl, &item) : OSErr(errUnknownControl);
    if (err != noErr)
        Failure(err, 0);
    return item;
}

// The size sent is that of T, so the argument's type must be exactly the one the tag holds: a
// short sends 2 bytes, a Point 4.
template <class T> void CBevelButton::SetTag(ControlDataTag tag, T value)
{
    SetDataTag(kControlButtonPart, tag, sizeof value, &value);
}

template <class T> T CBevelButton::GetTag(ControlDataTag tag)
{
    // Starts zeroed, so a call that stores nothing yields 0 rather than garbage.
    T value {};
    GetDataTag(kControlButtonPart, tag, sizeof value, &value, nullptr);
    return value;
}

void CBevelButton::SetContentInfo(ControlButtonContentInfo& info)
{
    SetTag(kControlBevelButtonContentTag, info);
}

void CBevelButton::GetContentInfo(ControlButtonContentInfo& info)
{
    info = GetTag<ControlButtonContentInfo>(kControlBevelButtonContentTag);
}

void CBevelButton::SetTransform(short transform)
{
    SetTag(kControlBevelButtonTransformTag, transform);
}

short CBevelButton::GetTransform()
{
    return GetTag<short>(kControlBevelButtonTransformTag);
}

void CBevelButton::SetTextAlignment(short alignment)
{
    SetTag(kControlBevelButtonTextAlignTag, alignment);
}

short CBevelButton::GetTextAlignment()
{
    return GetTag<short>(kControlBevelButtonTextAlignTag);
}

void CBevelButton::SetTextOffset(short offset)
{
    SetTag(kControlBevelButtonTextOffsetTag, offset);
}

short CBevelButton::GetTextOffset()
{
    return GetTag<short>(kControlBevelButtonTextOffsetTag);
}

void CBevelButton::SetGraphicAlignment(short alignment)
{
    SetTag(kControlBevelButtonGraphicAlignTag, alignment);
}

short CBevelButton::GetGraphicAlignment()
{
    return GetTag<short>(kControlBevelButtonGraphicAlignTag);
}

void CBevelButton::SetGraphicOffset(Point offset)
{
    SetTag(kControlBevelButtonGraphicOffsetTag, offset);
}

void CBevelButton::GetGraphicOffset(Point& offset)
{
    offset = GetTag<Point>(kControlBevelButtonGraphicOffsetTag);
}

void CBevelButton::SetTextPlacement(short placement)
{
    SetTag(kControlBevelButtonTextPlaceTag, placement);
}

short CBevelButton::GetTextPlacement()
{
    return GetTag<short>(kControlBevelButtonTextPlaceTag);
}

void CBevelButton::SetCenterPopupGlyph(Boolean centre)
{
    SetTag(kControlBevelButtonCenterPopupGlyphTag, centre);
}

Boolean CBevelButton::GetCenterPopupGlyph()
{
    return GetTag<Boolean>(kControlBevelButtonCenterPopupGlyphTag);
}
