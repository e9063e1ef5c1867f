#pragma once

// The thread on which a SPOT camera with a live mode streams: it runs the library's live call, which keeps writing
// frames into one image until the grabber's abort flag stops it, while previews wait for the next frame it
// announces and copy it.

#include "foundation/CRect.h"
#include "foundation/CThread.h"

class CGWorld;
class CSPOTFrameGrabber;

class CSPOTLiveThread : public CThread {
public:
    explicit CSPOTLiveThread(CSPOTFrameGrabber* grabber);
    ~CSPOTLiveThread() override;

    void ThreadEntry() override;

    // Waits for the next streamed frame of source (starting the stream when it does not run) and copies it into
    // the image's destination; clears the image when the stream ended without one.
    virtual void WaitForFrame(const CRect& source, const CRect& destination, CGWorld& image);
    // Stops the stream and releases its image.
    virtual void Abort();
    // A status of the library while the stream runs: 11 is a new frame.
    virtual void Callback(long status, long info);
    virtual void SetSource(const CRect& source);

    bool IsRunning() const { return running; }
    long FramesSeen() const { return framesSeen; }
    ThreadID LastCallbackThread() const { return callbackThread; }

private:
    CGWorld* MakeLiveImage(const CRect& rect);
    void DeleteLiveImage();

    CSPOTFrameGrabber* grabber;
    CGWorld* liveImage = nullptr;
    CRect source;
    volatile SInt32 frameReady = 0;
    volatile SInt32 framesToSkip = 0;
    volatile bool running = false;
    long framesSeen = 0;
    ThreadID callbackThread = 0;
};
