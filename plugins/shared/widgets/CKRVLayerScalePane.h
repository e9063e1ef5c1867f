#pragma once

// A small vertical scale showing where one layer lies in a stack: a tick per layer (a dense ruler for long
// stacks), a marker at the current layer and brackets over the neighbours an operation takes in above and below
// it. The plug-in that compiles it supplies its resource base gRB, whose 'SICN' list holds the two end icons.

#include "views/CPane.h"

#include <vector>

class CKRVLayerScalePane : public CPane {
public:
    // Where the scale's marks fall inside the inset frame r.
    struct Layout {
        std::vector<short> ticks; // vertical positions of the tick lines, top down
        short xTick = 0;
        short marker = 0; // vertical position of the marker's tip
        short above = 0; // yA: the upper bracket's end
        short below = 0; // yB: the lower bracket's end
        bool upperBracket = false;
        bool lowerBracket = false;
    };

    CKRVLayerScalePane() = default;
    ~CKRVLayerScalePane() override;

    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void Draw(const Rect* area) override;

    virtual void DrawNow();
    // Takes the 1-based number of the current layer.
    virtual void SetCurrent(long layer);
    virtual void SetAbove(long count);
    virtual void SetBelow(long count);
    // Takes the number of layers.
    virtual void SetCount(long count);
    virtual void MakeBorder();

    // The marks for a scale whose last layer index is last (at least 1) in the inset frame r. A frame too low
    // for one tick every 3 pixels still gets every layer's tick.
    static Layout LayoutIn(const Rect& r, long current, long above, long below, long last);
    // The pane's frame inset as the scale is drawn in it.
    Rect InnerFrame();

    long GetCurrent() const { return current; }
    long GetLast() const { return last; }

private:
    void DrawMarks(const Rect& r, const Layout& layout);

    SInt32 current = 0;
    SInt32 above = 0;
    SInt32 below = 0;
    SInt32 last = 0;
};

TCL_DECLARE_CLASS_INFO(CKRVLayerScalePane)
