#pragma once

// The projection dialog's live preview: a cooperative thread that renders reduced copies of the selected layers
// again and again, one frame a pass, turning the volume by the increments from frame to frame and starting over
// after the number of frames. Each finished frame is copied into the pane's image and announced with 'PvFC'. A
// setter that makes the frame being rendered useless aborts it, so the preview follows the controls at once.

#include "foundation/CCollaborator.h"
#include "foundation/CPtrArray.h"
#include "foundation/CThread.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <memory>

class C3DProjector;
class CGWorld;
class CGWorldPreviewPane;
class CLayer;

enum : long { kPreviewFrameChanged = 'PvFC' };

class C3DPreviewMaker : public CThread, public CCollaborator {
public:
    enum : long { kFullQuality = 1, kHalfQuality = 2, kWireframe = 3 };
    static constexpr long kPassPeriod = 4;

    // Takes the layer list and the projector; the pane shows the display image until the preview goes.
    C3DPreviewMaker(CGWorldPreviewPane* pane, std::unique_ptr<CPtrArray<CLayer>> layers, const Rect& frame,
        C3DProjector* projector);
    // Ends the thread first.
    ~C3DPreviewMaker() override;
    C3DPreviewMaker(const C3DPreviewMaker&) = delete;
    C3DPreviewMaker& operator=(const C3DPreviewMaker&) = delete;

    virtual void SetStart(long x, long y, long z);
    virtual void SetIncrement(long x, long y, long z);
    virtual void SetFrameCount(long n);
    virtual void SetSliceSpacing(double spacing);
    virtual void SetQuality(long quality);
    virtual void SetStereo(unsigned char on);
    virtual void SetDepthCue(unsigned char on);
    virtual void SetInterpolation(unsigned char on);
    virtual void SetScaling(double x, double y, double z);
    virtual void SetVisibleRange(long redMin, long redMax, long greenMin, long greenMax, long blueMin, long blueMax);
    virtual void GetPosition(long* x, long* y, long* z) const;
    virtual long GetFrame() const { return frameNumber; }
    virtual void BuildGWList();
    virtual void ShowBusy();
    // A buffer of the frame rectangle, 8-bit grey for a grey stack without stereo, else 32-bit; none when it
    // cannot be made.
    virtual void MakeBufferGW();

    // One pass: the next frame.
    void Do() override;
    // Aborts the frame, waits until the thread has ended and leaves it ready to start again.
    OSErr Stop() override;

    CGWorld* GetDisplayImage() const { return display; }
    CGWorld* GetBuffer() const { return buffer; }
    const CPtrArray<CGWorld>* GetReducedImages() const { return reduced.get(); }
    C3DProjector* GetProjector() const { return projector; }
    long GetQuality() const { return quality; }
    bool IsAllGrey() const { return allGrey; }
    bool IsRunning() const { return itsThread != kNoThreadID; }

private:
    void EndThread();
    // Frees the reduced images.
    void DropReducedImages();
    // 0 for a finished frame, -128 for a stopped one, else the failure.
    short RenderFrame();
    void ShowFrame();
    void YieldUnlessStopping();

    C3DProjector* projector;
    CGWorldPreviewPane* pane;
    CGWorld* display = nullptr;
    CGWorld* buffer = nullptr;
    std::unique_ptr<CPtrArray<CLayer>> layers;
    std::unique_ptr<CPtrArray<CGWorld>> reduced;
    Rect frame = { 0, 0, 0, 0 };
    long start[3] = { 0, 0, 0 };
    long increment[3] = { 0, 0, 0 };
    long current[3] = { 0, 0, 0 };
    long frameCount = 1;
    double scale[3] = { 1.0, 1.0, 1.0 };
    long quality = kWireframe;
    double sliceSpacing = 1.0;
    bool fillGaps = false;
    bool stereo = false;
    bool allGrey = false;
    long frameNumber = 1;
    long busyPhase = 0;
    // Inside Do, and rendering into the buffer.
    bool inPass = false;
    bool rendering = false;
    // The cycle was started again while a frame rendered: that frame does not count.
    bool cycleRestarted = false;
};
