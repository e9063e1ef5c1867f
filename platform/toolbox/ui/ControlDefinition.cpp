/*
 * Chooses the definition object for a control's procID and supplies the answers a definition gives
 * when it does not override a method. ForProcID splits the number into a family (procID / 16) and
 * a variant (procID % 16) and returns a new object owned by the caller. The toolbox helpers at the
 * end are the shared geometry and text drawing.
 */
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/ui/BevelButtonDefinition.h"
#include "toolbox/ui/ButtonDefinition.h"
#include "toolbox/ui/ControlDefinition.h"
#include "toolbox/ui/ControlRecord.h"
#include "toolbox/ui/LittleArrowsDefinition.h"
#include "toolbox/ui/PanelDefinition.h"
#include "toolbox/ui/PopupButtonDefinition.h"
#include "toolbox/ui/ProgressBarDefinition.h"
#include "toolbox/ui/ScrollBarDefinition.h"

#include <algorithm>

std::unique_ptr<ControlDefinition> ControlDefinition::ForProcID(SInt16 procID)
{
    if (procID == popupMenuProc)
        return std::make_unique<PopupButtonDefinition>();
    // Division rounds towards zero, so -1 / 16 is 0 and would otherwise be taken for the push
    // button family.
    if (procID < 0)
        return nullptr;
    int variant = procID % 16;
    switch (procID / 16) {
    case 0:
    case kControlPushButtonProc / 16:
        // Bit 3 of the variant only selects the window's font, so it is masked off: 9 & 7 is 1 and
        // gives a check box like 1 does, while 11 & 7 is 3 and is refused.
        if ((variant & 7) > 2)
            return nullptr;
        return std::make_unique<ButtonDefinition>(ButtonDefinition::Kind(variant & 3));
    case scrollBarProc / 16:
        return std::make_unique<ScrollBarDefinition>(false, true);
    case kControlScrollBarProc / 16:
        return std::make_unique<ScrollBarDefinition>(variant == 2, true);
    case kControlSliderProc / 16:
        return std::make_unique<ScrollBarDefinition>(variant & kControlSliderLiveFeedback, false);
    case kControlPopupButtonProc / 16:
        return std::make_unique<PopupButtonDefinition>();
    case kControlLittleArrowsProc / 16:
        return std::make_unique<LittleArrowsDefinition>();
    case kControlProgressBarProc / 16:
        return std::make_unique<ProgressBarDefinition>();
    case kControlBevelButtonSmallBevelProc / 16:
        return std::make_unique<BevelButtonDefinition>();
    case kControlSeparatorLineProc / 16:
        return std::make_unique<PanelDefinition>(PanelDefinition::Separator);
    case kControlGroupBoxTextTitleProc / 16:
        return std::make_unique<PanelDefinition>(PanelDefinition::GroupBox);
    case kControlPlacardProc / 16:
        return std::make_unique<PanelDefinition>(PanelDefinition::Placard);
    case kControlUserPaneProc / 16:
        return std::make_unique<PanelDefinition>(PanelDefinition::UserPane);
    case kControlEditTextProc / 16:
        return std::make_unique<PanelDefinition>(PanelDefinition::EditText);
    case kControlStaticTextProc / 16:
        return std::make_unique<PanelDefinition>(PanelDefinition::StaticText);
    default:
        return nullptr;
    }
}

void ControlDefinition::Initialize(ControlRef) const
{
}

void ControlDefinition::Dispose(ControlRef) const
{
}

SInt32 ControlDefinition::DraggedValue(ControlRef, SInt32 startValue, int, int) const
{
    return startValue;
}

bool ControlDefinition::LiveIndicator() const
{
    return false;
}

// False sends TrackControl on to its own part or indicator tracking.
bool ControlDefinition::Track(ControlRef, Point, ControlPartCode*) const
{
    return false;
}

bool ControlDefinition::Embeds() const
{
    return false;
}

bool ControlDefinition::ClampsValue() const
{
    return true;
}

bool ControlDefinition::HasText() const
{
    return true;
}

// With -1, GetKeptData and SetKeptData answer errDataNotSupported.
Size ControlDefinition::KeptDataSize(ControlDataTag) const
{
    return -1;
}

namespace toolbox {

// Right and bottom lie outside: a rectangle from 10 to 20 holds 10 to 19, so controls that touch
// never both claim a point.
bool PointInRect(Point pt, const Rect& r)
{
    return pt.h >= r.left && pt.h < r.right && pt.v >= r.top && pt.v < r.bottom;
}

Rect InsetBy(const Rect& r, int dh, int dv)
{
    return Rect { SInt16(r.top + dv), SInt16(r.left + dh), SInt16(r.bottom - dv), SInt16(r.right - dh) };
}

void DrawControlText(const std::string& text, const Rect& r, bool centred)
{
    if (text.empty())
        return;
    // Draws no more than the first 255 bytes, and the width is measured over the same bytes.
    short length = short(std::min<size_t>(text.size(), 255));
    FontInfo info;
    GetFontInfo(&info);
    int width = TextWidth(text.data(), 0, length);
    int h = centred ? (r.left + r.right - width) / 2 : r.left;
    // MoveTo sets the baseline, not the top. With r from 0 to 20, ascent 12 and descent 4, v is
    // (20 + 8) / 2 = 14 and the text fills 2 to 18.
    int v = (r.top + r.bottom + info.ascent - info.descent) / 2;
    MoveTo(short(h), short(v));
    DrawText(text.data(), 0, length);
}

} // namespace toolbox
