/*
 * Swaps a vertical text for a horizontal edit box while the user edits it. DoClick fills and shows
 * the box and hides the pane; ProviderChanged listens to the box and the window to learn when the
 * edit is over, and TextChanged then copies the text back and swaps the two again. The editing
 * flag makes each edit end once, however many broadcasts the box sends.
 */
#include "shared/widgets/CEditableVerticalTextPane.h"

#include "shared/widgets/BoxText.h"

#include "controls/CPopupEditText.h"
#include "foundation/FailureReporting.h"
#include "views/CWindow.h"
#include "views/RedrawPane.h"

namespace {

constexpr long kTextEdited = 'PETc';
// The largest signed 16-bit number, used as the end of a selection that starts at 0.
constexpr long kSelectEverything = 32767;
constexpr short kBoxLineWidth = 4096;

} // namespace

TCL_DEFINE_CLASS_INFO(CEditableVerticalTextPane)

// The box lies in the enclosure, which may dispose of it after this pane: it must not report to a pane that is gone.
CEditableVerticalTextPane::~CEditableVerticalTextPane()
{
    if (box)
        box->IBureaucrat(GetSupervisor());
}

void CEditableVerticalTextPane::RemoveProvider(CCollaborator* provider)
{
    // With box null, later clicks and broadcasts and the destructor leave it alone.
    if (provider == box)
        box = nullptr;
    CVerticalTextPane::RemoveProvider(provider);
}

void CEditableVerticalTextPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CVerticalTextPane::IViewTemp(enclosure, supervisor, viewTemplate);
    // Needs the frame and enclosure set by the template.
    MakeBox();
    if (CWindow* window = GetWindow())
        DependUpon(window);
}

void CEditableVerticalTextPane::MakeBox()
{
    Rect inFrame;
    FrameToQDR(&frame, &inFrame);
    const short width = short(inFrame.right - inFrame.left);
    const short height = short(inFrame.bottom - inFrame.top);
    // The box is the pane turned on its side, so a pane wider than high would put the box's top
    // above its own.
    QX_ASSERT(height >= width);
    box = new CPopupEditText(
        itsEnclosure, this, height, width, 0, 0, sizFIXEDSTICKY, sizFIXEDSTICKY, kBoxLineWidth, true);
    DependUpon(box);
    // A hidden box must not take the keyboard: DoClick allows it for the edit and TextChanged
    // forbids it again.
    box->SetCanBeGopher(false);
    box->Hide();
    LongRect inEnclosure = frame;
    FrameToEnclR(&inEnclosure);
    // A pane 20 wide and 120 high with its top at 40 gets a box 120 wide and 20 high with its top
    // at 40 + 50 = 90; both are centred on 100.
    box->PlaceLong(inEnclosure.left, inEnclosure.top + (height - width) / 2, false);
}

void CEditableVerticalTextPane::SetDefaultText(const CBetterString* text)
{
    defaultText = *text;
}

void CEditableVerticalTextPane::GetDefaultText(CBetterString* text) const
{
    *text = defaultText;
}

CPopupEditText* CEditableVerticalTextPane::GetBoxAddr() const
{
    return box;
}

void CEditableVerticalTextPane::SetText(const CBetterString& newText, TruncParam truncation, bool)
{
    // The caller's draw flag is ignored: the base class is told to draw at once.
    CVerticalTextPane::SetText(newText.length() == 0 ? defaultText : newText, truncation, true);
}

void CEditableVerticalTextPane::SetEditable(bool on)
{
    editable = on;
}

bool CEditableVerticalTextPane::GetEditable() const
{
    return editable;
}

void CEditableVerticalTextPane::DoClick(Point, short, long)
{
    // A pane made in code has no box to edit in.
    if (!editable || !IsVisible() || !box)
        return;
    SetBoxText(box, &GetText());
    box->SetCanBeGopher(true);
    box->BecomeGopher(true);
    box->Show();
    box->SetSelection(0, kSelectEverything, false);
    RedrawPane(box);
    Hide();
    // Set last, so that text broadcasts sent while the box is being filled and shown do not end
    // the edit.
    editing = true;
}

void CEditableVerticalTextPane::TextChanged()
{
    // Cleared first, because taking the keyboard from the box can make it announce its text again,
    // which would lead back here.
    editing = false;
    CBetterString edited;
    GetBoxText(box, &edited);
    box->SetCanBeGopher(false);
    box->Hide();
    SetText(edited, truncation, true);
    Show();
    BroadcastChange(kVerticalTextEdited, nullptr);
    Refresh();
}

void CEditableVerticalTextPane::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason == kDialogClicked) {
        // Giving up the keyboard makes the box announce its text, and that broadcast ends the edit
        // below.
        if (box && gGopher == box)
            box->BecomeGopher(false);
        return;
    }
    if (box && provider == box && reason == kTextEdited) {
        // The box announces its text whenever it gives up the keyboard, also after the edit has ended.
        if (editing)
            TextChanged();
        return;
    }
    if (box && provider == box && reason == kResignedGopher) {
        // Here info points to the click that took the keyboard away; without one the edit goes on.
        if (!editing || !info)
            return;
        LongRect boxFrame;
        box->GetFrame(&boxFrame);
        Rect inWindow;
        box->FrameToWindR(&boxFrame, &inWindow);
        // A click inside the box belongs to the edit; one outside ends it. The box's frame is
        // first converted to window coordinates, to compare like with like.
        if (!PtInRect(*static_cast<const Point*>(info), &inWindow))
            TextChanged();
        return;
    }
    CVerticalTextPane::ProviderChanged(provider, reason, info);
}
