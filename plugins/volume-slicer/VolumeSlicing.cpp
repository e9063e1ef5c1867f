#include "VolumeSlicing.h"

#include "CImageResampleTool.h"
#include "CVolumeSlicerTool.h"

#include "image/CGWLocker.h"
#include "image/CGWorld.h"

#include <memory>

void MakeStretchedSlice(CVolumeSlicerTool& tool, CPtrArray<CGWorld>& sources, double offset, CGWorld& target,
    const CRect& sliceRect, const CRect& stretchedRect)
{
    std::unique_ptr<CGWorld> slice(target.Clone(&sliceRect));
    tool.BuildSlice(sources, offset, *slice);
    CImageResampleTool resampler;
    resampler.SetFilter(kBSplineFilter, nullptr);
    CGWLocker targetLock(target, false);
    resampler.ApplyTool(*slice, target, sliceRect, stretchedRect, nullptr);
}
