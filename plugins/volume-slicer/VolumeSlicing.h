#pragma once

// One slice of a series, as the dialog and the automation task make it: the sources sampled along the moved line
// into a slice of the target's kind, then stretched onto the target with the B-spline kernel.

#include "foundation/CPtrArray.h"
#include "foundation/CRect.h"

#include <memory>

class CGWorld;
class CImageResampleTool;
class CVolumeSlicerTool;

// The resampler that stretches the slices of one series: made once for the series, so that its slices, all of one
// size, share the tables it makes for the first.
std::unique_ptr<CImageResampleTool> MakeSliceResampler();

// sliceRect: (0, 0)-(W, number of sources); stretchedRect: where the slice lands on target, which may reach past
// its bounds (only the pixels inside are written). Every source has the target's kind.
void MakeStretchedSlice(CVolumeSlicerTool& tool, CImageResampleTool& resampler, CPtrArray<CGWorld>& sources,
    double offset, CGWorld& target, const CRect& sliceRect, const CRect& stretchedRect);
