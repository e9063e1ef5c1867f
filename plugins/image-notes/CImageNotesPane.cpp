/*
 * Sets up the text pane of a notes window and passes its activation on to the director.
 */
#include "CImageNotesPane.h"

#include "CImageNotesDirector.h"

#include "toolbox/quickdraw/Fonts.h"

namespace {

constexpr short kMargin = 4;
constexpr short kNotesSize = 12;

} // namespace

CImageNotesPane::CImageNotesPane(CView* enclosure, CImageNotesDirector* notesDirector)
    : CWASTEText(enclosure, notesDirector, 0, 0, 1, 1, sizELASTIC, sizELASTIC, -1, false, nullptr, true, true, true,
        false, false)
    , director(notesDirector)
{
    FitToEnclosure(true, true);
    SetTextMargin(kMargin);
    InstallDragHandlers();
    SetFontNumber(kFontIDHelvetica);
    SetFontSize(kNotesSize);
    // Setting the font and size goes through SetStyle, which marks the supervisor changed; the
    // clean state must be set after them or new notes would count as edited.
    director->NotifyClean(nullptr);
    director->SetChanged(false);
}

void CImageNotesPane::Activate()
{
    CWASTEText::Activate();
    director->ActivateNotes();
}

void CImageNotesPane::Deactivate()
{
    CWASTEText::Deactivate();
    director->DeactivateNotes();
}
