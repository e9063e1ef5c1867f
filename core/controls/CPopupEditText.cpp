/*
 * Carries an in-place edit from gaining the focus to giving it up. The ending keys and outside
 * clicks do not close the field themselves: they make the supervisor the gopher, and
 * BecomeGopher(false) does the ending. It hides the field, broadcasts the text through
 * AnnounceText and gives up the focus unless a dependant has called DontResign.
 */
#include "controls/CPopupEditText.h"

#include "views/C3DPaneBorder.h"

#include <vector>

namespace {

constexpr long kEditEnded = 'PETc';
constexpr char kEnterChar = 3;
constexpr char kReturnChar = 13;
constexpr char kEscapeChar = 27;
constexpr UInt8 kEscapeKeyCode = 0x35;
constexpr long kSelectEverything = 32767;
constexpr long kBorderFlags = C3DPaneBorder::kOutsideMargin;
constexpr Rect kBorderMargin { -4, -4, 4, 4 };

} // namespace

CPopupEditText::CPopupEditText(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, SizingOption aHSizing, SizingOption aVSizing, short lineWidth, bool textFlag)
    : CValidatedText(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing, lineWidth, textFlag,
        false, kUnlimitedLength, 0.0, 0.0, 0.0, false, 2, kAnyText)
    , dontResign(false)
{
    Hide();
}

CPopupEditText::~CPopupEditText() = default;

void CPopupEditText::SetInitString(const CBetterString& text)
{
    initString = text;
    SetTextPtr(text, text.length());
    SetSelection(0, kSelectEverything, false);
    ScrollToSelection();
}

void CPopupEditText::Position(LongRect* r, bool redraw)
{
    Place(short(r->left), short(r->top), redraw);
    // ChangeSize takes differences, not a new size: a field 100 wide placed on an r 120 wide gets
    // right = 20.
    Rect delta { 0, 0, short(r->bottom - r->top - height), short(r->right - r->left - width) };
    ChangeSize(&delta, redraw);
    SetWholeLines(true);
    CalcTERects();
}

void CPopupEditText::DontResign()
{
    dontResign = true;
}

void CPopupEditText::MakeBorder()
{
    auto* border = new C3DPaneBorder(kBorderFlags);
    border->SetMargin(&kBorderMargin);
    SetBorder(border);
}

bool CPopupEditText::AnnounceText()
{
    long length = GetLength();
    // The extra zero byte ends the string, also when the field is empty.
    std::vector<char> text(size_t(length) + 1, 0);
    if (Handle bytes = GetTextHandle(); bytes && length > 0) {
        HLock(bytes);
        std::copy(*bytes, *bytes + length, text.begin());
        HUnlock(bytes);
    }
    BroadcastChange(kEditEnded, text.data());
    if (!dontResign)
        return false;
    // The request counts for one attempt; the next one asks the dependants again.
    dontResign = false;
    return true;
}

Boolean CPopupEditText::BecomeGopher(Boolean become)
{
    if (become) {
        MakeBorder();
        Show();
        // Clears a request left from earlier, so that it cannot hold up the end of this edit.
        dontResign = false;
        return CDialogText::BecomeGopher(true);
    }
    Hide();
    Notify(nullptr);
    if (AnnounceText())
        return false;
    SetBorder(nullptr);
    if (dontResign) {
        dontResign = false;
        return false;
    }
    if (!CDialogText::BecomeGopher(false))
        return false;
    // Losing the focus gave the field an unfocused frame: idle, it has none.
    SetBorder(nullptr);
    return true;
}

void CPopupEditText::DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event)
{
    if (theChar == kReturnChar || theChar == kEnterChar) {
        if (itsSupervisor)
            itsSupervisor->BecomeGopher(true);
        return;
    }
    if (theChar == kEscapeChar) {
        // The Clear key also sends character 27. Only the real Escape key restores the starting
        // text; with another key code the edit ends with the text as typed.
        if (keyCode == kEscapeKeyCode)
            SetTextPtr(initString, initString.length());
        if (itsSupervisor)
            itsSupervisor->BecomeGopher(true);
        return;
    }
    // Calls CAbstractText directly, passing over the key handling of the classes in between.
    CAbstractText::DoKeyDown(theChar, keyCode, event);
}

bool CPopupEditText::HandleEvent(EventRecord* event)
{
    if (gGopher != this || event->what != mouseDown)
        return true;
    Prepare(true);
    Rect r;
    // The event's position is in global coordinates, so the frame's corners are converted before
    // the comparison.
    FrameToQDR(&frame, &r);
    Point topLeft { r.top, r.left }, bottomRight { r.bottom, r.right };
    LocalToGlobal(&topLeft);
    LocalToGlobal(&bottomRight);
    Rect global { topLeft.v, topLeft.h, bottomRight.v, bottomRight.h };
    if (!PtInRect(event->where, &global) && itsSupervisor)
        itsSupervisor->BecomeGopher(true);
    return true;
}
