#pragma once

// The stack renderer: every sampled voxel is turned by one matrix and projected straight onto the frame (the view
// looks along the turned z axis, the frame's centre is the origin); where voxels meet, the brightest wins channel
// by channel. Voxels can be limited to colour windows and dimmed by their depth. Frames are 8-bit grey (intensity
// v stored as 255 - v, index 0 white) or 32-bit colour. It also makes red/cyan stereo pairs and a wireframe box.
//
// A slice is scanned on several threads in bands of rows, each band keeping its own maximum of the frame, and the
// bands are folded into the frame at the end, so the result does not depend on how many threads ran. A view along an
// axis (quarter turns at full size, without windows or depth cue) merges whole rows of voxels at a time instead of
// placing voxel by voxel, with the same frame as a result; in grey it takes the brightest of each ray in a plane
// read in the slices' own order, laid on the frame once.

#include "C3DMatrix.h"
#include "C3DProjector.h"

#include <functional>
#include <vector>

class CSimple3DProjector : public C3DProjector {
public:
    // Distance from the eye to the unturned front slice.
    static constexpr long kViewDistance = 400;

    CSimple3DProjector();

    short ProjectOne(CGWorld* frame, long tx, long ty, long tz, long ax, long ay, long az, double sx, double sy,
        double sz, CProgress* progress, long progressFrom, long progressTo) override;
    // Left eye turned by angle / 2 about y, right eye by 360 - angle / 2; the frame ends (left, right, right) grey.
    short ProjectOneStereo(CGWorld* frame, long tx, long ty, long tz, long ax, long ay, long az, double sx, double sy,
        double sz, CProgress* progress, long progressFrom, long progressTo, long angle) override;
    short ProjectOneWireframe(
        CGWorld* frame, long tx, long ty, long tz, long ax, long ay, long az, double sx, double sy, double sz) override;
    virtual short ProjectOneMatrix(
        CGWorld* frame, const C3DMatrix& matrix, CProgress* progress, long progressFrom, long progressTo);

    // The volume's centre to the origin, scaled and turned.
    C3DMatrix CentredMatrix(long ax, long ay, long az, double sx, double sy, double sz) const;
    // The matrix ProjectOne renders with.
    C3DMatrix ViewMatrix(long tx, long ty, long tz, long ax, long ay, long az, double sx, double sy, double sz) const;
    const C3DMatrix& GetViewMatrix() const { return view; }
    // The frame point of a voxel under the view matrix of the last frame.
    Point ProjectWireCoord(long x, long y, long z) const;
    // Off: views along an axis are placed voxel by voxel too (to compare the two).
    void SetAxisPath(bool on) { axisPath = on; }

private:
    struct Band;
    struct RayPlane;
    void TakeFrame(CGWorld* frame);
    void ComputeDepthScale();
    // The largest of the last column, last row and depth extent.
    long LargestSide() const;
    // False when goOn, asked between pieces of the slice's rows, said to stop.
    bool ScanSlice(
        const CGWorld* slice, std::vector<Band>& bands, RayPlane& rays, const std::function<bool()>& goOn) const;
    void FoldBands(std::vector<Band>& bands) const;
    std::vector<Band> MakeBands() const;
    // A grey view along an axis folds its slices into the plane of its rays, laid on the frame at the end.
    RayPlane MakeRayPlane() const;
    void LayRayPlane(const RayPlane& plane) const;
    short ScanVolume(CProgress* progress, long progressFrom, long progressTo, std::vector<Band>& bands, RayPlane& rays);
    void DrawBox(long x, long y, long e) const;
    void DrawAxes(long x, long y, long e) const;

    long currentDepth = 0;
    long nearDepth = 0;
    long depthRange = 0;
    C3DMatrix view;
    CGWorld* frame = nullptr;
    Ptr frameBase = nullptr;
    long frameRowBytes = 0;
    Rect frameBounds = { 0, 0, 0, 0 };
    long centreX = 0, centreY = 0;
    short frameDepth = 32;
    bool axisPath = true;
    // The frame being made looks along an axis.
    bool axisView = false;
};
