#pragma once

// A camera control that is on or off, shown as a check box with the control's name.

#include "plugin-host/CVideoControlPane.h"

class CBetterCheckBox;

class CVideoCheckboxPane : public CVideoControlPane {
public:
    enum : short { kHeight = 41 };

    // The check box lies 12 pixels down whatever the pane's height.
    CVideoCheckboxPane(
        CView* enclosure, CBureaucrat* supervisor, short width, const CBetterString& title, short height = kHeight);

    void DoCommand(long command) override;
    void GrabberToControl() override;
    void DrawTitle() override { }

    CBetterCheckBox* GetCheckBox() const { return checkBox; }

private:
    CBetterCheckBox* checkBox = nullptr;
};
