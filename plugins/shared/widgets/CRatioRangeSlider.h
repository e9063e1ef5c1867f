#pragma once

// The range slider of a ratio range (the ratio and FRET dialogs): a two-thumb slider that tracks as its base does.

#include "controls/CRangeSliderPane.h"

class CRatioRangeSlider : public CRangeSliderPane {
public:
    CRatioRangeSlider() = default;
    CRatioRangeSlider(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl);
    ~CRatioRangeSlider() override;

    virtual void IRatioRangeSlider();
    void DoTrackAction(tTrackPhase phase, tSliderThumb thumb) override;
};

TCL_DECLARE_CLASS_INFO(CRatioRangeSlider)
