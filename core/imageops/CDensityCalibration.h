#pragma once

// A layer's density calibration: an ordered list of steps, owned by the calibration.

#include "imageops/CDensityCalibrationStep.h"
#include "toolbox/base/MacTypes.h"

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

    // The steps as a block of a document file: big-endian step count, then each step's pixel value and density
    // as big-endian IEEE doubles. Null without steps; otherwise a new handle that the caller owns.
    Handle GetFullHandle() const;
    // Replaces the steps by those of a block; a block whose size is not that of its step count fails 1014 and
    // changes nothing.
    void LoadFromHandle(char** block);

private:
    std::vector<std::unique_ptr<CDensityCalibrationStep>> steps;
};
