/*
 * Builds the controls of a set-up panel at positions given by the caller and wires them to command
 * numbers. The make functions pass the pane in both of the control's pane arguments and return a
 * plain pointer for the caller to keep. MakeTitledPopup builds on MakePanelText and SetPanelText
 * to put a menu's title beside its button.
 */
#include "SnapperPanel.h"

#include "CSnapperCamera.h"

#include "controls/CCheckBox.h"
#include "controls/CFixedWidthPopupPane.h"
#include "controls/CNeoArrowButton.h"
#include "controls/CStaticText.h"
#include "plugin-host/CPlugLoader.h"

namespace {

// A drop of 3 centres a 12-high label on an 18-high pop-up: (18 - 12) / 2.
enum : short { kTextHeight = 12, kCheckBoxHeight = 18, kPopupHeight = 18, kLabelDrop = 3 };
// The arrows' icons: at rest, the upper one pressed, the lower one pressed.
enum : short { kArrowIcon = 352, kArrowUpIcon = 353, kArrowDownIcon = 354 };

} // namespace

CStaticText* MakePanelText(CPane* pane, short width, short h, short v)
{
    return new CStaticText(pane, pane, width, kTextHeight, h, v, sizFIXEDLEFT, sizFIXEDTOP, -1);
}

void SetPanelText(CStaticText* text, const CBetterString& value)
{
    if (text)
        text->SetTextPtr(static_cast<const char*>(value), long(value.length()));
}

CBetterString SnapperString(short list, short item)
{
    // The loader must live until LoadIndString has read the text, so it is declared first and goes
    // at the return.
    CPlugLoader loader(gSnapperCamera);
    CBetterString text;
    text.LoadIndString(short(gRB + list), item);
    return text;
}

CCheckBox* MakePanelCheckBox(CPane* pane, short width, short h, short v, const CBetterString& title, long command)
{
    Str255 name;
    title.GetPStr(name);
    auto* box = new CCheckBox(width, kCheckBoxHeight, h, v, name, true, checkBoxProc, pane, pane);
    box->SetClickCmd(command);
    return box;
}

CNeoArrowButton* MakePanelArrows(CPane* pane, short h, short v, long up, long down)
{
    auto* arrows = new CNeoArrowButton(pane, pane, h, v, kArrowIcon, kArrowUpIcon, kArrowDownIcon);
    arrows->SetClickCmd(up, down);
    return arrows;
}

CFixedWidthPopupPane* MakeTitledPopup(CPane* pane, short menu, short width, short h, short v, short labelWidth)
{
    // The label's share comes off the button: width 200 with labelWidth 60 gives a button 140 wide
    // at h + 60.
    auto* popup = new CFixedWidthPopupPane(
        short(gRB + menu), pane, pane, short(width - labelWidth), kPopupHeight, short(h + labelWidth), v);
    Str255 title;
    popup->GetMenuTitle(title);
    SetPanelText(
        MakePanelText(pane, labelWidth, h, short(v + kLabelDrop)), CBetterString(static_cast<ConstStr255Param>(title)));
    return popup;
}
