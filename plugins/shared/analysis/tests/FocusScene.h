#pragma once

// A stand-in for the acquisition manager in the focus tests: a 16 × 16 selection, and frames of two grey levels
// whose difference (the contrast) is highest when the drive stands at the peak and falls off linearly from it,
// as golden_section.py models it. It can fail the n-th capture.

#include "foundation/Failure.h"
#include "image/CGWorld.h"
#include "shared/analysis/MAutoFocusHelper.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <cmath>
#include <functional>

namespace focus_test {

struct FocusScene {
    enum : short { kCaptureFailed = -7777 };

    // The drive's position in the unit of the peak.
    std::function<double()> position;
    double peak = 0;
    // How many units of distance from the peak cost one grey level of contrast (at most 199).
    double falloff = 2;
    int captures = 0;
    // Captures before the one that fails; -1: none fails.
    int failAfter = -1;

    int Contrast(double z) const { return std::max(1.0, 200 - std::floor(std::fabs(z - peak) / falloff)); }

    short Dispatch(short message, void* data)
    {
        if (message == MAutoFocusHelper::kCaptureMsgGetSelectionArea) {
            Rect selection { 0, 0, 16, 16 };
            RectRgn(static_cast<RgnHandle>(data), &selection);
        } else if (message == MAutoFocusHelper::kCaptureMsgCaptureFrame) {
            if (failAfter >= 0 && captures >= failAfter)
                Failure(kCaptureFailed, 0);
            ++captures;
            auto* frame = static_cast<CGWorld*>(data);
            const int contrast = Contrast(position());
            for (unsigned long y = 0; y < 16; ++y)
                for (unsigned long x = 0; x < 16; ++x)
                    frame->SetIndexValueOfPixel(x, y, (x + y) % 2 ? 20 : (unsigned short)(20 + contrast));
        }
        return 0;
    }
};

} // namespace focus_test
