#pragma once

// A field pane whose arrows multiply and divide the value by the step (2 at first), for controls such as binning
// that go in powers; values are not rounded to a grid.

#include "plugin-host/CVideoFieldPane.h"

class CVideoPowerFieldPane : public CVideoFieldPane {
public:
    CVideoPowerFieldPane(CView* enclosure, CBureaucrat* supervisor, short width);

    void NudgeUp() override;
    void NudgeDown() override;
    double Quantize(double v) override { return v; }
};
