#pragma once

// A camera control shown as a slider of 1000 steps with its name, icon and the minimum, value and maximum
// below it. Moving the slider sets the grabber at once; the grabber's answer moves the slider. Two flags break the
// loop in which the moved slider sets the grabber and the grabber's broadcast sets the slider.

#include "plugin-host/CVideoControlPane.h"

class CSlider;

class CVideoSliderPane : public CVideoControlPane {
public:
    enum : short { kHeight = 65, kSteps = 1000 };

    CVideoSliderPane(CView* enclosure, CBureaucrat* supervisor, short width);

    // The value at a square-law scale: finer steps near zero.
    void SetSquareLaw(bool on) { squareLaw = on; }
    void ControlToGrabber() override;
    void GrabberToControl() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void Draw(const Rect* area) override;

    CSlider* GetSlider() const { return slider; }

protected:
    // The minimum, value and maximum below the slider, each made into text by label.
    void DrawLabels(CBetterString (*label)(const CVideoSliderPane& pane, double v));

private:
    CSlider* slider = nullptr;
    bool squareLaw = false;
    SInt32 lastPosition = -1;
    bool updatingFromGrabber = false;
    bool updatingGrabber = false;
};
