#pragma once

// The FRET index of three images of one field (donor, acceptor, FRET) as one 16-bit image. A tool holds no data:
// every setting arrives in a CFRETInfo with each call.

#include "toolbox/base/MacTypes.h"

#include <utility>

class CGWorld;
class CDeepGrayGWorld;

struct CFRETInfo {
    double acceptorBleedthrough = 1.0; // factor a of the acceptor intensity
    double donorBleedthrough = 1.0; // factor b of the donor intensity
    SInt32 donorThreshold = 0; // a pixel counts only when its intensity is greater
    SInt32 acceptorThreshold = 0;
    SInt32 fretThreshold = 0;
    double minimumOutput = 0.0; // index value mapped to 0
    double maximumOutput = 1.0; // index value mapped to 65535
    bool logarithmic = false;
};

// A logarithmic output needs a minimum above 0: otherwise its scale is not a number or -inf.
bool FRETOutputRangeUsable(const CFRETInfo& info);

class CBaseFRETTool {
public:
    virtual ~CBaseFRETTool() = default;

    // Inputs are three 8-bit images or three deep grey images; the output has the donor's bounds. A logarithmic
    // output with a minimum at or below 0 fails with paramErr, leaving the output as it was.
    virtual void ApplyTool(const CFRETInfo& info, const CGWorld& donor, const CGWorld& acceptor, const CGWorld& fret,
        CDeepGrayGWorld& output)
        = 0;
    // The smallest and largest index value of the pixels that pass the thresholds; with none, (-65535, 65535) for
    // deep inputs and (-255, 255) for 8-bit ones.
    virtual std::pair<double, double> PreFlightAnalysis(
        const CFRETInfo& info, const CGWorld& donor, const CGWorld& acceptor, const CGWorld& fret)
        = 0;
};
