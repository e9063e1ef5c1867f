#pragma once

// What the deconvolution dialog drives: a deconvolver is set up with the image, the point-spread function and
// the volume that receives the estimate, then iterated one step per idle call. Its staged process is the
// progress of the set-up or of the iteration under way.

#include "controls/CStagedProcess.h"

class CBetterString;
class XFFTVolume;

class XDeconvolver {
public:
    XDeconvolver() = default;
    XDeconvolver(const XDeconvolver&) = delete;
    XDeconvolver& operator=(const XDeconvolver&) = delete;
    virtual ~XDeconvolver() = default;

    virtual void Setup(XFFTVolume* anImage, XFFTVolume* aPSF, XFFTVolume* aDeconvolvedImage) = 0;
    virtual void Iterate() = 0;
    virtual void Reset() = 0;
    virtual unsigned long GetCompletedIterations() const = 0;
    virtual double GetError() const = 0;
    virtual double GetConfidence() const { return 1.0 - GetError(); }
    virtual bool GetHasFinished() = 0;
    // The lowest and highest image value of the estimate (the rows' reserved values left out), when the deconvolver
    // kept them as it wrote the estimate; false when the caller must look for itself.
    virtual bool GetEstimateRange(float& minimum, float& maximum) const
    {
        (void)minimum;
        (void)maximum;
        return false;
    }
    // The status line text: entry 2 of the module's first text list, with "%1" replaced by the iteration count.
    virtual void GetStatusMsg(CBetterString& message) const;

    CStagedProcess progress;
};
