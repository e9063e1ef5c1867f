/*
 * Sends the supervisor the first command for the up part and the second for the down part; a
 * command of 0 sends nothing.
 */
#include "controls/CArrowButton.h"

CArrowButton::CArrowButton(short controlID, CView* enclosure, CBureaucrat* supervisor)
    : CButton(controlID, enclosure, supervisor)
    , secondCmd(0)
{
}

void CArrowButton::SetClickCmd(long first, long second)
{
    SetClickCmd(first);
    secondCmd = second;
}

void CArrowButton::DoGoodClick(short part)
{
    long command = part == kControlUpButtonPart ? clickCmd : part == kControlDownButtonPart ? secondCmd : 0;
    if (command != 0 && itsSupervisor)
        itsSupervisor->DoCommand(command);
}
