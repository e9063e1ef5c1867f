/*
 * Draws a row from text copied out of its variable, without going back to the variable. Draw first
 * settles the icon and the display text, asking the strategy if there is one, and only then calls
 * DrawName, DrawValue and DrawIcon, which rely on both. Name and value share DrawLine, which cuts
 * the text to the width left beside the icon.
 */
#include "CUserDataVariablePane.h"

#include "controls/MUtils.h"
#include "foundation/CVariable.h"
#include "plugin-host/CUserDataFormatStrategy.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/ui/TextEdit.h"

#include <cctype>

namespace {

// In a row 200 wide the text runs from 3 to 178 and the icon from 181 to 197, so the two do not
// meet.
enum : short { kLeft = 3, kRightMargin = 22, kNameTop = 5, kValueTop = 20, kValueBottom = 35 };
enum : short { kIconSide = 16, kIconRightOffset = 19, kIconTop = 5 };

} // namespace

// The row widens and narrows with its list: a row made while the palette is iconised, when the list has no width,
// is as wide as the list once the palette opens.
CUserDataVariablePane::CUserDataVariablePane(CView* enclosure, CBureaucrat* supervisor, short width, short height)
    : CPane(enclosure, supervisor, width, height, 0, 0, sizELASTIC, sizFIXEDTOP)
{
}

CUserDataVariablePane::~CUserDataVariablePane()
{
    SetIcon(nullptr);
}

void CUserDataVariablePane::SetVariable(CVariable& newVariable)
{
    variable = &newVariable;
    Str255 text;
    newVariable.GetAsStr255(text);
    value = CBetterString(text);
    name = newVariable.GetName();
}

void CUserDataVariablePane::SetIcon(CIconHandle newIcon)
{
    // Setting the handle already held must not dispose of it, or the pane would keep a dead one.
    if (icon && icon != newIcon)
        DisposeCIcon(icon);
    icon = newIcon;
}

void CUserDataVariablePane::SetStrategy(CUserDataFormatStrategy* newStrategy)
{
    strategy = newStrategy;
}

void CUserDataVariablePane::Draw(const Rect* area)
{
    EraseRect(area);
    if (strategy) {
        CIconHandle copy = nullptr;
        try {
            copy = strategy->GetIconHandleCopy();
        } catch (...) {
            // A strategy whose icon is missing shows its row without one.
        }
        // Each draw takes a fresh copy, and SetIcon disposes of the previous one, so copies do not
        // pile up. After an exception the copy is still null, which also clears an older icon.
        SetIcon(copy);
        display = strategy->GetDisplayString(value);
    } else {
        display = value;
    }
    DrawName();
    DrawValue();
    DrawIcon();
    short width = 0, height = 0;
    GetLengths(&width, &height);
    ForeColor(blackColor);
    MoveTo(0, short(height - 1));
    LineTo(short(width - 1), short(height - 1));
}

void CUserDataVariablePane::DrawLine(
    const CBetterString& text, short top, short bottom, ThemeFontID font, short truncation)
{
    if (!ReallyVisible())
        return;
    short width = 0, height = 0;
    GetLengths(&width, &height);
    LongRect frameBox { top, kLeft, bottom, SInt32(width - kRightMargin) };
    Rect box;
    FrameToQDR(&frameBox, &box);
    const ThemeDrawState state = GetThemeDrawState();
    const CBetterString shown
        = MUtils::GetTruncatedThemeText(text, short(box.right - box.left), truncation, font, state);
    MUtils::DrawThemeText(shown, CRect(box), teFlushLeft, font, state, false, false);
}

// An empty name is ruled out before its last character is read, and the cast keeps isdigit from
// getting a negative value.
void CUserDataVariablePane::DrawName()
{
    // A name ending in a number keeps its number in sight.
    const bool numbered = !name.View().empty() && std::isdigit(static_cast<unsigned char>(name.View().back()));
    DrawLine(name, kNameTop, kValueTop, kThemeSmallEmphasizedSystemFont, numbered ? truncMiddle : truncEnd);
}

void CUserDataVariablePane::DrawValue()
{
    DrawLine(display, kValueTop, kValueBottom, kThemeSmallSystemFont, truncEnd);
}

void CUserDataVariablePane::DrawIcon()
{
    if (!icon || !ReallyVisible())
        return;
    short width = 0, height = 0;
    GetLengths(&width, &height);
    LongRect frameBox { kIconTop, SInt32(width - kIconRightOffset), kIconTop + kIconSide,
        SInt32(width - kIconRightOffset + kIconSide) };
    Rect box;
    FrameToQDR(&frameBox, &box);
    PlotCIconHandle(&box, kAlignAbsoluteCenter, kTransformNone, icon);
}
