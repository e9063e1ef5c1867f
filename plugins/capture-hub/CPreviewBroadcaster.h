#pragma once

// Live video: while anybody subscribes, a cooperative thread asks the current frame grabber for one preview frame
// after another and broadcasts each to the subscribers ('VMdr', the frame image as data, valid only during the
// broadcast). When no frame can be had for 300 ticks it broadcasts 'VMnp' instead, every half second, until frames
// come again. Subscribers draw inside the broadcast, so nobody keeps a copy of a frame.

#include "foundation/CCollaborator.h"
#include "foundation/CThread.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

class CCaptureHub;

// The change codes of live video.
enum : long { kPreviewFrame = 'VMdr', kPreviewNoFrame = 'VMnp' };

class CPreviewBroadcaster : public CCollaborator, public CThread {
public:
    enum : long { kNoFrameTicks = 300, kNoFramePeriod = 30 };

    explicit CPreviewBroadcaster(CCaptureHub* hub);
    ~CPreviewBroadcaster() override;

    // One preview pass; the thread runs it again and again.
    void Do() override;
    virtual void Start() override;
    virtual OSErr Stop() override;
    virtual bool IsRunning() const { return running; }
    // Ignored until the application has finished starting up.
    virtual void SubscribePreview(CCollaborator* subscriber);
    virtual void UnsubscribePreview(CCollaborator* subscriber);

    // The part of the frame a single subscriber wants; the whole frame while more subscribe.
    void SetRequestedRect(const Rect* r) { requestedRect = *r; }
    void ResetRequestedRect() { requestedRect = Rect {}; }
    Rect GetRequestedRect() const { return requestedRect; }

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

private:
    void BroadcastNoFrame();

    CCaptureHub* hub;
    bool running = false;
    bool previewSetUp = false;
    UInt32 noFrameDeadline = 0;
    Rect requestedRect = {};
};
