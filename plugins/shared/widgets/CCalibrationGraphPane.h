#pragma once

// The graph of a density calibration: one step (with its sample points when it is a fitted polynomial) or the
// whole calibration, all steps in order. Its bounds always equal its frame.

#include "shared/widgets/CGenericGraphPane.h"

class CDensityCalibration;
class CDensityCalibrationStep;

class CCalibrationGraphPane : public CGenericGraphPane {
public:
    CCalibrationGraphPane() = default;

    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void Draw(const Rect* area) override;
    void ResizeFrame(const Rect* delta) override;
    bool SetUpGraphScale() override;
    // The argument itself while the object of the mode is missing.
    double GetYFor(double x) override;

    virtual void DrawPointsInList(const Rect* area);
    // The top and right edges in grey.
    virtual void DrawHalfBorder();

    // A null step fails -108 and changes nothing. Neither the step nor the calibration is owned.
    void SetStep(CDensityCalibrationStep* aStep);
    void SetCalibration(CDensityCalibration* aCalibration);
    // whole: the whole calibration instead of one step.
    void SetCalibrationMode(bool whole);
    void SetBoundsEqualToFrame();

private:
    CDensityCalibrationStep* step = nullptr;
    CDensityCalibration* calibration = nullptr;
    bool wholeCalibration = false;
};

TCL_DECLARE_CLASS_INFO(CCalibrationGraphPane)
