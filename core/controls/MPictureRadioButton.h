#pragma once

#include "controls/CRadioControl.h"

// An Appearance radio button with a picture drawn at its right end, centred vertically. It redraws at once
// whenever its value changes, also when its group turns it off. A missing picture is simply left out.
class MPictureRadioButton : public CRadioControl {
public:
    MPictureRadioButton(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        short pictureID, ConstStr255Param title, Boolean visible);

    void Draw(const Rect* area) override;
    void SetValue(short value) override;
    void TurnOff() override;

private:
    short pictureID;
};
