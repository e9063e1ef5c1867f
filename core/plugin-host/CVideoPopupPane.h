#pragma once

// A camera control with a few named settings, shown as a pop-up menu; the value is the 1-based item number.

#include "plugin-host/CVideoControlPane.h"

class CBetterPopupPane;

class CVideoPopupPane : public CVideoControlPane {
public:
    enum : short { kHeight = 41 };

    CVideoPopupPane(CView* enclosure, CBureaucrat* supervisor, short width);

    // Replaces the pop-up by one of the menu resource; the pane takes the menu's title as its name.
    virtual void SetMenu(short menuID);
    void GrabberToControl() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DrawTitle() override { }

    CBetterPopupPane* GetPopup() const { return popup; }

private:
    CBetterPopupPane* popup = nullptr;
};
