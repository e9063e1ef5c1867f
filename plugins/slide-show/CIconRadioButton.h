#pragma once

// A radio button without a title, followed by a colour icon: the slide show's play mode buttons.

#include "controls/CRadioControl.h"

struct CIcon;

class CIconRadioButton : public CRadioControl {
public:
    // A missing colour icon fails with the Resource Manager's error, or -192 when it has none.
    CIconRadioButton(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        unsigned char visible, short procID, short iconID);
    ~CIconRadioButton() override;

    // The radio button, then the icon at the pane's right end, centred vertically; dimmed while inactive.
    void Draw(const Rect* area) override;
    // The control draws itself over its whole rectangle as it changes: the icon comes back over it.
    void SetValue(short value) override;
    void TurnOff() override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void Activate() override;
    void Deactivate() override;

private:
    void PlotIcon();

    CIcon** icon = nullptr;
    short iconWidth = 0;
    short iconHeight = 0;
};
