/*
 * Turns stored settings into sizes in layer pixels: the pane rectangle gives the scale, the scale
 * converts the line's length and the distance, and SideOf clamps the slice's width and stretched
 * height.
 */
#include "CVolumeSlicePlan.h"

#include "image/CGWorld.h"

#include <algorithm>
#include <cmath>

namespace {

const Rect kPaneBox { 40, 40, 244, 280 };

} // namespace

short CVolumeSlicePlan::SideOf(double value)
{
    const double top = CGWorld::GetMaximumImageDimension();
    // Written as a negation so that NaN, which fails the comparison, also gives 1.
    if (!(value >= 1.0))
        return 1;
    return short(std::trunc(std::min(value, top)));
}

CVolumeSlicePlan::CVolumeSlicePlan(const CVolumeSlicerSettings& stored, const Rect& layerBounds, short layers)
{
    CVolumeSlicerSettings settings = stored;
    settings.Validate();
    start = X2Vector<double>(settings.start);
    end = X2Vector<double>(settings.end);
    const X2Vector<double> line = end - start;
    // The line turned by a quarter: (3, 4) becomes (-4, 3), then (-0.8, 0.6).
    normal = X2Vector<double>(-line.Y(), line.X());
    normal.Normalise();
    paneRect = CRect(layerBounds);
    paneRect.ScaleTo(kPaneBox);
    scale = double(layerBounds.right - layerBounds.left) / double(std::max<short>(paneRect.Width(), 1));
    const double distance = settings.distance * scale;
    const short width = SideOf(scale * line.Length());
    const short n = std::max<short>(layers, 1);
    sliceRect = CRect(0, 0, width, n);
    stretchedRect = CRect(0, 0, width, SideOf(double(n) * settings.ratio));
    if (settings.countFollowsDistance) {
        slices = short(std::min(std::trunc(distance), double(CGWorld::GetMaximumImageDimension())));
        step = 1.0;
    } else {
        slices = settings.count;
        // The first and last slices lie distance apart: 5 slices over 100 pixels step by 25.
        step = slices < 2 ? 0.0 : slices == 2 ? distance : distance / (slices - 1);
    }
}
