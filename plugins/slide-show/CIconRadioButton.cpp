/*
 * Keeps a colour icon visible at the right end of a radio button's pane. The constructor loads the
 * icon and stores its size; after that each override lets CRadioControl do its work first and then
 * calls PlotIcon, because the control's own drawing would cover the icon. PlotIcon tests
 * visibility and prepares the port itself, so it can be called from outside a drawing pass.
 */
#include "CIconRadioButton.h"

#include "foundation/Failure.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/Icons.h"
#include "toolbox/storage/Resources.h"

namespace {

const unsigned char kNoTitle[] = { 0 };

} // namespace

CIconRadioButton::CIconRadioButton(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, unsigned char visible, short procID, short iconID)
    : CRadioControl(width, height, hEncl, vEncl, kNoTitle, visible, procID, enclosure, supervisor)
{
    // The icon is a copy of its own, not the resource: it stays while the button does.
    icon = GetCIcon(iconID);
    if (!icon) {
        const OSErr error = ResError();
        Failure(error != noErr ? error : OSErr(resNotFound), 0);
    }
    // This reference points into the icon's relocatable block, so no call that can move memory may
    // come before the last read of it.
    const Rect& bounds = (**icon).iconPMap.bounds;
    iconWidth = short(bounds.right - bounds.left);
    iconHeight = short(bounds.bottom - bounds.top);
}

CIconRadioButton::~CIconRadioButton()
{
    if (icon)
        DisposeCIcon(icon);
}

void CIconRadioButton::Draw(const Rect* area)
{
    if (!ReallyVisible())
        return;
    CRadioControl::Draw(area);
    PlotIcon();
}

void CIconRadioButton::SetValue(short value)
{
    CRadioControl::SetValue(value);
    PlotIcon();
}

void CIconRadioButton::TurnOff()
{
    CRadioControl::TurnOff();
    PlotIcon();
}

void CIconRadioButton::DoClick(Point hitPt, short modifiers, long when)
{
    CRadioControl::DoClick(hitPt, modifiers, when);
    PlotIcon();
}

void CIconRadioButton::Activate()
{
    CRadioControl::Activate();
    PlotIcon();
}

void CIconRadioButton::Deactivate()
{
    CRadioControl::Deactivate();
    PlotIcon();
}

void CIconRadioButton::PlotIcon()
{
    if (!icon || !ReallyVisible())
        return;
    Prepare(true);
    // A control's port is in window coordinates.
    Rect box;
    FrameToWindR(&frame, &box);
    // Centres by the spare height: a 16-pixel icon in a box from 100 to 120 gets top 102. The
    // rectangle has exactly the icon's size, so the icon is plotted unscaled.
    const short top = short(box.top + (box.bottom - box.top - iconHeight) / 2);
    const Rect where { top, short(box.right - iconWidth), short(top + iconHeight), box.right };
    const bool dimmed = !IsActive() || !IsViewEnabled();
    PlotCIconHandle(&where, kAlignNone, dimmed ? kTransformDisabled : kTransformNone, icon);
}
