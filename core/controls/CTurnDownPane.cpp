/*
 * Ties a button, a title and a content panorama into one entry whose height depends on the
 * button's state. The button's state change leads to AdjustState and the panorama's size change to
 * AdjustToContents; both set the height through ResizeTo, and a 'CHSZ' broadcast then lets the
 * enclosing list restack.
 */
#include "controls/CTurnDownPane.h"

#include "controls/CStaticText.h"
#include "controls/CTurnDownButton.h"
#include "controls/CTurnDownPanorama.h"
#include "foundation/CBetterString.h"

namespace {

constexpr long kChangeState = 'TDBs';
constexpr long kChangeAll = 'TDal';
constexpr long kChangeSize = 'CHSZ';
constexpr short kIndent = 16;
constexpr short kTitleWidth = 3000;
constexpr short kTitleHeight = 16;
constexpr short kTitleSize = 10;

} // namespace

CTurnDownPane::CTurnDownPane(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, SizingOption aHSizing, SizingOption aVSizing)
    : CPane(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing)
    , button(nullptr)
    , panorama(nullptr)
    , title(nullptr)
{
    button = new CTurnDownButton(this, this, 0, 0);
    DependUpon(button);
    title = new CStaticText(this, this, kTitleWidth, kTitleHeight, kIndent, 1, sizFIXEDLEFT, sizFIXEDTOP, -1);
    title->SetFontStyle(bold);
    title->SetFontSize(kTitleSize);
    // The content loses the indent on the left and the title's strip on top: a 200 by 100 pane
    // gets a 184 by 84 panorama.
    panorama = new CTurnDownPanorama(
        this, this, short(aWidth - kIndent), short(aHeight - kIndent), kIndent, kIndent, sizELASTIC, sizELASTIC);
    DependUpon(panorama);
    wantsClicks = true;
    // The pane takes its list's width; its height follows its state.
    FitToEnclosure(true, false);
}

void CTurnDownPane::SetTitleText(const CBetterString& text)
{
    Str255 pascal;
    text.GetPStr(pascal);
    title->SetTextString(pascal);
}

void CTurnDownPane::TurnItDown(unsigned char open)
{
    // The resize comes back through ProviderChanged when the button broadcasts; if the state is
    // unchanged, nothing follows.
    button->SetState(open);
}

void CTurnDownPane::ResizeTo(long newHeight)
{
    long change = newHeight - height;
    if (change == 0)
        return;
    // Only the bottom edge moves: going from 16 to 96 gives a delta of 80, and a negative delta
    // shrinks the pane.
    Rect delta { 0, 0, short(change), 0 };
    ChangeSize(&delta, true);
}

void CTurnDownPane::AdjustToContents()
{
    // While closed, content changes leave the height alone; AdjustState measures the content on
    // opening.
    if (!button->GetState())
        return;
    LongRect bounds;
    panorama->GetBounds(&bounds);
    short hScale, vScale;
    panorama->GetScales(&hScale, &vScale);
    short titleWidth, titleHeight;
    title->GetLengths(&titleWidth, &titleHeight);
    // The bounds are in scale units and the height in pixels: a title of 16 and a bottom of 5 at
    // scale 20 give 116.
    ResizeTo(titleHeight + bounds.bottom * vScale);
}

void CTurnDownPane::AdjustState()
{
    if (button->GetState()) {
        AdjustToContents();
    } else {
        short titleWidth, titleHeight;
        title->GetLengths(&titleWidth, &titleHeight);
        ResizeTo(titleHeight);
    }
    BroadcastChange(kChangeSize, nullptr);
}

void CTurnDownPane::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason == kChangeState && provider == button) {
        AdjustState();
    } else if (reason == kChangeAll) {
        // Passed on with the same pointer, so that the list holding this pane can set its other
        // panes.
        BroadcastChange(kChangeAll, info);
    } else if (reason == kChangeSize && provider == panorama) {
        AdjustToContents();
        BroadcastChange(kChangeSize, nullptr);
    }
    CPane::ProviderChanged(provider, reason, info);
}
