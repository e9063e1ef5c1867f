#pragma once

// Scroll bars (16; 384 and the live 386) and sliders (48, live 49): a track with a thumb, arrows at the
// ends for a scroll bar. Vertical when taller than wide. A bar whose maximum is not above its minimum
// has no thumb and answers no part.

#include "toolbox/ui/ControlDefinition.h"

class ScrollBarDefinition : public ControlDefinition {
public:
    ScrollBarDefinition(bool live, bool hasArrows);

    void Draw(ControlRef control) const override;
    ControlPartCode TestPart(ControlRef control, Point where) const override;
    SInt32 DraggedValue(ControlRef control, SInt32 startValue, int dh, int dv) const override;
    bool LiveIndicator() const override;

private:
    struct Geometry {
        bool vertical;
        int start; // the track's first coordinate along the bar
        int length;
        int arrow;
        int thumb;
        int slack; // how far the thumb can travel; 0 or less: no thumb
    };
    Geometry Measure(ControlRef control) const;
    int ThumbOffset(ControlRef control, const Geometry& g, SInt32 value) const;
    Rect Along(ControlRef control, const Geometry& g, int from, int to) const;

    bool fLive;
    bool fHasArrows;
};
