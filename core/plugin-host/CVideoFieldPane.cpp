/*
 * Shows a camera control's value as text in a framed field with arrows beside it. Messages from
 * the arrows come back through ProviderChanged and become nudges, while updates in either
 * direction refresh the text through ShowValue. The constructor makes the field and the arrows
 * before it calls SetFieldWidth, which places both.
 */
#include "plugin-host/CVideoFieldPane.h"

#include "controls/CColourTextPane.h"
#include "controls/CNeoArrowButton.h"
#include "toolbox/ui/TextEdit.h"
#include "views/CPaneBorder.h"

namespace {

enum : long { kArrowUp = 'ArrB', kArrowDown = 'ArrC' };
enum : short { kArrowIcon = 352, kArrowUpIcon = 353, kArrowDownIcon = 354 };
constexpr short kFieldHeight = 13, kFieldTop = (CVideoFieldPane::kHeight - kFieldHeight) / 2, kFieldWidth = 32;
enum : short { kArrowGap = 4, kTitleGap = 6, kFieldTextSize = 10 };

} // namespace

CVideoFieldPane::CVideoFieldPane(CView* enclosure, CBureaucrat* supervisor, short width)
    : CVideoControlPane(enclosure, supervisor, width, kHeight)
{
    field = new CColourTextPane(this, this, 64, kFieldHeight, 0, kFieldTop, sizFIXEDSTICKY, sizFIXEDSTICKY, false);
    field->SetColour(short(0x9999), short(0xBBBB), short(0x9999));
    auto* border = new CPaneBorder(CPaneBorder::kFramed);
    const Rect margin = { -2, -2, 2, 2 };
    border->SetMargin(&margin);
    field->SetBorder(border);
    field->SetAlign(teCenter);
    field->SetSize(kFieldTextSize);
    arrows = new CNeoArrowButton(this, this, 68, short(kFieldTop - 4), kArrowIcon, kArrowUpIcon, kArrowDownIcon);
    arrows->SetRepeatAccelerator(1);
    SetFieldWidth(kFieldWidth);
}

// Resizes the field by the difference from its present width, centres it in the pane and puts the
// arrows to its right. With a pane 100 wide and a field of 32, the field starts at (100 - 32) / 2
// = 34 and the arrows at 34 + 32 + 4 = 70.
void CVideoFieldPane::SetFieldWidth(long fieldWidth)
{
    short w, h;
    field->GetLengths(&w, &h);
    const Rect grow = { 0, 0, 0, short(fieldWidth - w) };
    field->ChangeSize(&grow, false);
    const short left = short((width - fieldWidth) / 2);
    field->Place(left, kFieldTop, false);
    arrows->Place(short(left + fieldWidth + kArrowGap), short(kFieldTop - 4), false);
}

void CVideoFieldPane::ShowValue()
{
    CBetterString text = units;
    if (unitsFirst)
        text += NumberText(value);
    else
        text = ValueText(value);
    field->SetText(text, kNoTruncation, false);
    field->Refresh();
}

void CVideoFieldPane::ControlToGrabber()
{
    ShowValue();
    CVideoControlPane::ControlToGrabber();
}

void CVideoFieldPane::GrabberToControl()
{
    // The base call comes first, so the text shows whatever value it leaves behind.
    CVideoControlPane::GrabberToControl();
    ShowValue();
}

void CVideoFieldPane::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // Any other message from the arrows still reaches the base class.
    if (provider == arrows && reason == kArrowUp)
        NudgeUp();
    else if (provider == arrows && reason == kArrowDown)
        NudgeDown();
    else
        CVideoControlPane::ProviderChanged(provider, reason, info);
}

void CVideoFieldPane::DrawTitle()
{
    if (!ReallyVisible())
        return;
    LongRect fieldFrame;
    field->GetFrame(&fieldFrame);
    DrawName(Rect { kFieldTop, 3, short(kFieldTop + kFieldHeight), short(fieldFrame.left - kTitleGap) });
}
