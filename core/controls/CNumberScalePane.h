#pragma once

#include "views/CPane.h"

// A labelled numeric scale: a bracket, the end values and evenly spaced labelled ticks, across (minimum at the
// left) or upright (minimum at the bottom).
class CNumberScalePane : public CPane {
public:
    CNumberScalePane();
    CNumberScalePane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, long minimum, long maximum, long ticks, unsigned char vertical);

    // Then minimum (22), maximum (26), ticks (30), start and end indents (34, 38), all 32-bit, and vertical (42).
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void Draw(const Rect* area) override;

    virtual void CommonInit();
    // None of the setters redraws.
    virtual void SetMinValue(long value);
    virtual void SetMaxValue(long value);
    virtual void SetTicks(long count);
    virtual void SetStartIndent(long pixels);
    virtual void SetEndIndent(long pixels);
    virtual void SetVertical(unsigned char upright);

    // The value written at tick i of the ticks between the ends (i from 1).
    long TickValue(long i) const;
    // Where tick i lies along the scale, in pane pixels (x across, y upright).
    long TickPosition(long i) const;

private:
    void DrawAcross();
    void DrawUpright();

    long minimum;
    long maximum;
    long ticks;
    long startIndent;
    long endIndent;
    unsigned char vertical;
};

TCL_DECLARE_CLASS_INFO(CNumberScalePane)
