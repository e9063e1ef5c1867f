/*
 * Sets up an edit pane for display only and draws its text itself. Both ways of making one end in
 * the same Specify call and with the classic flag off. Draw takes one of two routes by that flag,
 * TextEdit's text box or the theme text call, and leaves early when there is no text.
 */
#include "controls/CStaticText.h"

#include "controls/MUtils.h"
#include "foundation/CRect.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/TextEdit.h"
#include "views/CPaneBuffer.h"

TCL_DEFINE_CLASS_INFO_AS(CStaticText, CStaticText(nullptr, nullptr, 0, 0, 0, 0, sizFIXEDSTICKY, sizFIXEDSTICKY, -1))

CStaticText::CStaticText(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
    SizingOption hSizing, SizingOption vSizing, short lineWidth)
    : CEditText(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing, lineWidth, false, false)
    , classicTextBox(false)
{
    Specify(false, false, false);
}

void CStaticText::IStaticText(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, SizingOption aHSizing, SizingOption aVSizing, short lineWidth)
{
    IEditText(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing, lineWidth, false);
    Specify(false, false, false);
    classicTextBox = false;
}

void CStaticText::SetupThemeState()
{
    CView::SetupThemeState();
}

void CStaticText::Draw(const Rect* area)
{
    Handle text = GetTextHandle();
    if (!text || GetHandleSize(text) == 0)
        return;
    Rect box;
    FrameToQDR(&frame, &box);
    Rect buffered = *area;
    CPaneBuffer buffer(this, &buffered);
    if (!IsActive() || !IsViewEnabled())
        TextMode(grayishTextOr);
    if (classicTextBox) {
        // TETextBox gets a bare pointer into the text's block, which must not move while it draws;
        // hence the lock around the call.
        HLock(text);
        TETextBox(*text, GetHandleSize(text), &box, alignment);
        HUnlock(text);
        return;
    }
    MUtils::DrawThemeText(
        CBetterString(text), CRect(box), alignment, kThemeCurrentPortFont, GetThemeDrawState(), true, true);
}
