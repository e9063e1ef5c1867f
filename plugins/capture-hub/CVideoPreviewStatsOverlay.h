#pragma once

// A blinking live indicator: a 32 x 32 icon in the top-left corner of a layer panorama, on and off every half
// second as the overlays are animated.

#include "image/COverlay.h"
#include "toolbox/quickdraw/Icons.h"

class CLayerPanorama;

class CVideoPreviewStatsOverlay : public COverlay {
public:
    enum : UInt32 { kBlinkTicks = 30 };
    enum : short { kIcon = 41 };

    explicit CVideoPreviewStatsOverlay(CLayerPanorama* owner);
    ~CVideoPreviewStatsOverlay() override;

    void Draw(Rect* area) override;
    void Animate() override;

    bool IsBlinkOn() const { return blinkOn != 0; }

private:
    UInt32 lastToggle;
    UInt32 blinkOn = 0;
    CIconHandle icon = nullptr;
};
