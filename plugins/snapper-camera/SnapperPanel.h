#pragma once

// The pieces the camera models build their parts of the grabber's set-up panel from: labels, their texts from
// the plug-in's string lists and check boxes that send a command when clicked.

#include "foundation/CBetterString.h"

class CCheckBox;
class CFixedWidthPopupPane;
class CNeoArrowButton;
class CPane;
class CStaticText;

// A one-line label of that width at (h, v) in the pane.
CStaticText* MakePanelText(CPane* pane, short width, short h, short v);
// Nothing without a label.
void SetPanelText(CStaticText* text, const CBetterString& value);
// Item of the string list gRB + list, with the plug-in's resources current.
CBetterString SnapperString(short list, short item);
// A check box of that width at (h, v) that sends the command when clicked.
CCheckBox* MakePanelCheckBox(CPane* pane, short width, short h, short v, const CBetterString& title, long command);
// Up and down arrows at (h, v) in the pane, sending the two commands.
CNeoArrowButton* MakePanelArrows(CPane* pane, short h, short v, long up, long down);
// A pop-up of the menu gRB + menu at (h, v), width wide with its label: the pop-up buttons draw no titles, so the
// menu's title stands as a label of labelWidth before the button.
CFixedWidthPopupPane* MakeTitledPopup(CPane* pane, short menu, short width, short h, short v, short labelWidth);
