/*
 * Sets up a list pane for strings and draws one string per row. Both the constructor and the
 * template route end in IStringListBox, which fits the pane to its enclosure, sets the text inset
 * and then derives the row height from it. DrawCell fetches the string for its row, cuts it to the
 * cell's width and draws it.
 */
#include "controls/CStringListBox.h"

#include "controls/MUtils.h"
#include "foundation/CArray.h"
#include "foundation/CBetterString.h"
#include "foundation/CRect.h"
#include "toolbox/ui/Appearance.h"
#include "toolbox/ui/TextEdit.h"
#include "views/CPaneBuffer.h"

TCL_DEFINE_CLASS_INFO(CStringListBox)

CStringListBox::CStringListBox() = default;

CStringListBox::CStringListBox(CView* enclosure, CBureaucrat* supervisor)
    : CBetterArrayPane(enclosure, supervisor, 0, 0, 0, 0, sizELASTIC, sizELASTIC)
{
    IStringListBox();
}

void CStringListBox::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CArrayPane::IViewTemp(enclosure, supervisor, viewTemplate);
    IStringListBox();
}

void CStringListBox::IStringListBox()
{
    FitToEnclosure(true, true);
    textIndent.v = 1;
    AutoLineHeight();
}

void CStringListBox::AutoLineHeight()
{
    // Without a port nothing can be measured, and the zeroed info leaves a row height of just the
    // inset, 1. With ascent 12, descent 3 and leading 1 it comes to 17.
    FontInfo info {};
    if (GetMacPort()) {
        Prepare(true);
        GetFontInfo(&info);
    }
    SetDefaults(0, short(info.ascent + info.descent + info.leading + textIndent.v));
}

void CStringListBox::DrawCell(Point cell, const Rect* rect)
{
    // Cells count from 0, array items from 1.
    long index = cell.v + 1;
    if (!itsArray || index < 1 || index > itsArray->GetNumItems())
        return;
    CBetterString* text = nullptr;
    itsArray->GetArrayItem(&text, index);
    if (!text || text->length() == 0)
        return;
    Rect area = *rect;
    CPaneBuffer buffer(this, &area);
    Rect box = *rect;
    box.top = short(box.top + textIndent.v);
    box.left = short(box.left + textIndent.h);
    CBetterString shown = MUtils::GetTruncatedThemeText(
        *text, short(box.right - box.left - 1), truncEnd, kThemeCurrentPortFont, kThemeStateActive);
    // The text is dimmed with its window or when the list is disabled; a list that only lost the keyboard focus
    // shows that by its selection's outline, its names staying as legible as its neighbours'.
    const ThemeDrawState state = CArrayPane::IsActive() && IsViewEnabled() ? kThemeStateActive : kThemeStateInactive;
    MUtils::DrawThemeText(shown, CRect(box), teFlushLeft, kThemeCurrentPortFont, state, false, false);
}
