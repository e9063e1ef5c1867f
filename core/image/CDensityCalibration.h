#pragma once

// A layer's density calibration: an ordered chain of steps through which a raw pixel value passes one step
// after another; no steps = not calibrated. Callers index and iterate the steps directly.
//
// Stored as one handle, big-endian: the step count (int32), then each step's record, first step first.

#include "image/CDensityCalibrationStep.h"
#include "toolbox/base/MacTypes.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <vector>

class CGWorld;
class CLayer;

enum : short { kDensityUnitsTexts = 163 }; // 'STR#': item 1, the units of a layer without calibration

class CDensityCalibration : public std::vector<CDensityCalibrationStep> {
public:
    CDensityCalibration() = default;
    CDensityCalibration(const CDensityCalibration&) = default;
    CDensityCalibration& operator=(const CDensityCalibration&) = default;
    virtual ~CDensityCalibration() = default;

    // The value after every step; unchanged without steps.
    virtual double GetMappedValueFor(double value) const;
    // Null without steps, else a new handle that the caller owns.
    virtual Handle GetFullHandle() const;
    // Replaces all steps by those of the handle. A handle that does not hold whole step records fails 1027 and
    // leaves the steps as they were; a null handle fails -108.
    virtual void LoadFromHandle(Handle h);
    virtual long GetNumOfSteps() const { return long(size()); }
    virtual Boolean IsCalibrated() const { return !empty(); }
    // Erases the steps that cannot map, keeping the order of the rest.
    virtual void RemoveInvalidSteps();
    // Records the LUT bar of the image into a new picture that the caller owns: the image's colours from the
    // lowest raw value (bottom) to the highest (top), and, when calibrated, six values of the first step's input
    // range mapped through the chain, in the text colour. Recorded in the current port.
    virtual void MakeLUTBar(PicHandle& picture, CGWorld& image, Boolean whiteBackground, RGBColor textColour);

    // The output units of the last step; without steps the application's text for raw values.
    CBetterString GetOutputUnits() const;

    // Whether an image or a layer holds index values a calibration can map: 8-bit or deep grey.
    static Boolean IsIndexGWorld(const CGWorld* image);
    static Boolean IsIndexLayer(const CLayer* layer);
    // Gives a new step the input range of the image: 0-255 for 8-bit, 0 to 2^bits - 1 for deep grey, interval 1.
    // A null step fails -108; an image that cannot carry a calibration is an assertion failure.
    static void SetStepLimits(CDensityCalibrationStep* step, const CLayer* layer);
    static void SetStepLimits(CDensityCalibrationStep* step, const CGWorld* image);

private:
    static void SetStepLimitsForBits(CDensityCalibrationStep* step, long bits);
};
