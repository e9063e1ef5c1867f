#pragma once

#include "controls/CButton.h"

// The platform's little arrows, made from a control resource: the up arrow sends the button's click command, the
// down arrow a second command.
class CArrowButton : public CButton {
public:
    CArrowButton(short controlID, CView* enclosure, CBureaucrat* supervisor);

    using CButton::SetClickCmd;
    virtual void SetClickCmd(long first, long second);
    long GetSecondCmd() const { return secondCmd; }

    void DoGoodClick(short part) override;

protected:
    long secondCmd;
};
