#pragma once

// A layer's density calibration: an ordered list of steps, owned by the calibration.

#include "imageops/CDensityCalibrationStep.h"

#include <memory>
#include <vector>

class CDensityCalibration {
public:
    CDensityCalibration();
    ~CDensityCalibration();
    CDensityCalibration(const CDensityCalibration&) = delete;
    CDensityCalibration& operator=(const CDensityCalibration&) = delete;

    void AddStep(double pixelValue, double density);
    long CountSteps() const { return long(steps.size()); }
    // 1-based; null outside 1...count.
    const CDensityCalibrationStep* GetStep(long index) const;
    void RemoveAllSteps();

private:
    std::vector<std::unique_ptr<CDensityCalibrationStep>> steps;
};
