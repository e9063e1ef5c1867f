#pragma once

// A camera control that is pressed rather than set (a trigger, a one-push white balance): a push button named
// after the control; a press sends 1 to the grabber, unless the grabber already reports 1.

#include "plugin-host/CVideoControlPane.h"

class CButton;

class CVideoButtonPane : public CVideoControlPane {
public:
    enum : short { kHeight = 41 };

    CVideoButtonPane(CView* enclosure, CBureaucrat* supervisor, short width);

    void DoCommand(long command) override;
    // The name becomes the button's title; the button grows around it, centred.
    void SetName(const CBetterString& text) override;
    void GrabberToControl() override { }
    void DrawTitle() override { }

    CButton* GetButton() const { return button; }

private:
    CButton* button = nullptr;
};
