/*
 * Samples each slice into a temporary world cloned from the target, then filters that onto the
 * target; the caller keeps the resampler between calls.
 */
#include "VolumeSlicing.h"

#include "CImageResampleTool.h"
#include "CVolumeSlicerTool.h"

#include "image/CGWLocker.h"
#include "image/CGWorld.h"

#include <memory>

std::unique_ptr<CImageResampleTool> MakeSliceResampler()
{
    auto resampler = std::make_unique<CImageResampleTool>();
    resampler->SetFilter(kBSplineFilter, nullptr);
    return resampler;
}

void MakeStretchedSlice(CVolumeSlicerTool& tool, CImageResampleTool& resampler, CPtrArray<CGWorld>& sources,
    double offset, CGWorld& target, const CRect& sliceRect, const CRect& stretchedRect)
{
    std::unique_ptr<CGWorld> slice(target.Clone(&sliceRect));
    tool.BuildSlice(sources, offset, *slice);
    // Declared after slice, so it spans the resampler's writes and is released before the
    // temporary world is freed.
    CGWLocker targetLock(target, false);
    resampler.ApplyTool(*slice, target, sliceRect, stretchedRect, nullptr);
}
