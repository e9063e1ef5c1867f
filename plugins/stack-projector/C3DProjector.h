#pragma once

// The base of the stack renderers: the volume (a list of layers or of off-screen images, one per slice, first =
// slice 1; borrowed from the caller), its geometry, the sampling steps, the colour windows, depth cueing, the
// cooperative-yield interval and the abort flag. Depth positions 0 ... depth extent - 1 map to slices by
// trunc(z / spacing + 1), kept inside 1 ... slice count. The rendering operations return 0 for a finished frame
// and -128 for a stopped one; the base's do nothing.

#include "foundation/CCollaborator.h"
#include "foundation/CPtrArray.h"
#include "toolbox/base/MacTypes.h"

#include <atomic>

class CGWorld;
class CLayer;
class CProgress;

// The plug-in's resource base: every resource and module-relative failure code is gRB + n.
extern short gRB;

class C3DProjector : public CCollaborator {
public:
    static constexpr UInt32 kNeverYield = 0xFFFFFFFF;

    C3DProjector() = default;

    // An empty list or a null first entry fails with gRB (the list is kept all the same).
    virtual void SetSource(CPtrArray<CGWorld>* images);
    virtual void SetSource(CPtrArray<CLayer>* layers);
    virtual void SetSliceSpacing(double spacing);
    virtual void SetSubsample(long x, long y, long z);
    virtual void SetYield(long ticks);
    virtual void SetDepthCue(unsigned char on);
    // Each bound 0 ... 255; windowing is on unless the windows are the full range.
    virtual void SetVisibleRange(long redMin, long redMax, long greenMin, long greenMax, long blueMin, long blueMax);
    virtual short ProjectOne(CGWorld* frame, long tx, long ty, long tz, long ax, long ay, long az, double sx, double sy,
        double sz, CProgress* progress, long progressFrom, long progressTo);
    virtual short ProjectOneStereo(CGWorld* frame, long tx, long ty, long tz, long ax, long ay, long az, double sx,
        double sy, double sz, CProgress* progress, long progressFrom, long progressTo, long angle);
    virtual short ProjectOneWireframe(
        CGWorld* frame, long tx, long ty, long tz, long ax, long ay, long az, double sx, double sy, double sz);
    // Heard by the renderer before its next slice.
    virtual void Abort();

    // Paints the image's whole bounds black.
    void ClearToBlack(CGWorld* image);
    // The image of the slice at depth z, prepared or locked for reading; -108 when it cannot be had.
    CGWorld* LockSourceGW(long z);
    void UnlockSourceGW(long z);

    long SliceIndexOf(long z) const;
    long GetDepthExtent() const { return depthExtent; }
    long GetSliceCount() const { return sliceCount; }
    long GetLastColumn() const { return lastColumn; }
    long GetLastRow() const { return lastRow; }
    UInt32 GetWindowMinimum() const { return windowMinimum; }
    UInt32 GetWindowMaximum() const { return windowMaximum; }
    bool IsWindowing() const { return windowing; }
    bool IsDepthCue() const { return depthCue; }
    void GetSubsample(long* x, long* y, long* z) const;

protected:
    void TakeSize(const Rect& bounds, long count);
    void ComputeDepthExtent();
    bool AbortRequested() const { return abortRequested.load(std::memory_order_relaxed); }
    void ClearAbort() { abortRequested.store(false, std::memory_order_relaxed); }

    CPtrArray<CGWorld>* sourceImages = nullptr;
    CPtrArray<CLayer>* sourceLayers = nullptr;
    long lastColumn = 0;
    long lastRow = 0;
    long depthExtent = 0;
    long sliceCount = 0;
    double sliceSpacing = 1.0;
    long xStep = 1, yStep = 1, zStep = 1;
    bool depthCue = true;
    UInt32 windowMaximum = 0xFFFFFF;
    UInt32 windowMinimum = 0;
    bool windowing = false;
    UInt32 yieldInterval = kNeverYield;
    // Set from the main thread while the preview thread renders.
    std::atomic<bool> abortRequested { false };
};
