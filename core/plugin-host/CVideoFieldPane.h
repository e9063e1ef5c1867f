#pragma once

// A camera control shown as its name, a value field and up/down arrows that nudge the value by one step.

#include "plugin-host/CVideoControlPane.h"

class CColourTextPane;
class CNeoArrowButton;

class CVideoFieldPane : public CVideoControlPane {
public:
    enum : short { kHeight = 41 };

    CVideoFieldPane(CView* enclosure, CBureaucrat* supervisor, short width);

    virtual void SetFieldWidth(long fieldWidth);
    // Whether the units come before the value ("x2" rather than "2x").
    void SetUnitsFirst(bool first) { unitsFirst = first; }

    void ControlToGrabber() override;
    void GrabberToControl() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DrawTitle() override;

    CColourTextPane* GetField() const { return field; }

private:
    void ShowValue();

    CColourTextPane* field = nullptr;
    CNeoArrowButton* arrows = nullptr;
    bool unitsFirst = false;
};
