#include "imageops/CDensityCalibration.h"

CDensityCalibration::CDensityCalibration() = default;

CDensityCalibration::~CDensityCalibration() = default;

void CDensityCalibration::AddStep(double pixelValue, double density)
{
    steps.push_back(std::make_unique<CDensityCalibrationStep>(pixelValue, density));
}

const CDensityCalibrationStep* CDensityCalibration::GetStep(long index) const
{
    if (index < 1 || index > CountSteps())
        return nullptr;
    return steps[size_t(index - 1)].get();
}

void CDensityCalibration::RemoveAllSteps()
{
    steps.clear();
}
