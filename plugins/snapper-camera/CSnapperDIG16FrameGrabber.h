#pragma once

// The DIG-16 board grabber: a digital board that takes 8- to 16-bit grey data from a scientific camera. The
// camera behind it is chosen from the grabber's inputs (inputs 1 and 2 none, then one per camera model, sorted by
// name); the grabber passes every camera-specific control, dialog and set-up step to the current camera and owns
// the board: region of interest, look-up table, single frames into 8-bit, 32-bit or deep grey images, and streams
// of frames straight into new layers.
//
// The wait for a frame runs the library's blocking status call on a preemptive task that posts its result in one
// word, which the waiting thread polls while the other threads go on; a failed wait is tried again, three
// attempts in all, unless the grab was aborted.

#include "CSnapperFrameGrabber.h"
#include "toolbox/events/Multiprocessing.h"

#include <atomic>
#include <memory>
#include <vector>

class CDIG16Camera;
class CDeepGrayGWorld;
class CSimpleTimer;
class CTimeStamp;

// The grabber's preference record: the current camera's id in the first word of 44 bytes (-1 without one).
enum : OSType { kDIG16PrefType = 'D16p' };
enum : long { kDIG16PrefSize = 44 };

class CSnapperDIG16FrameGrabber : public CSnapperFrameGrabber {
public:
    CSnapperDIG16FrameGrabber();
    ~CSnapperDIG16FrameGrabber() override;

    virtual void ResetROICache();
    // The camera's own time-out for a frame, never below 500 ms; 5000 ms until the current camera sets one.
    virtual void SetTimeout(unsigned long milliseconds);
    virtual void BroadcastConfigChange(long id);
    virtual void BroadcastResetControls();
    virtual void SetROI(const ASLROI& roi);
    virtual void MakeCameras();

    void GetInputList(CStringTable* inputs, unsigned long* enabled) override;
    void SetInput(short input) override;
    short GetInput() override;
    void SetupDialogPane(CPane* pane) override;
    bool DoSetupDialogCommand(long command) override;
    void DawdleSetupDialog(long* maxSleep) override;
    void TearDownDialogPane() override;
    short GetBestDepth() override;
    short GetFastestDepth() override;
    short GetStatus() override;
    short GetProgress() override;
    std::set<long> GetListOfControls(bool forUserData) override;
    void MakeControls(CPane* enclosure) override;
    CBetterString GetCustomControlName(long id) override;
    double GetControlValue(long id) override;
    void SetControlValue(long id, double value) override;
    void ChangeControlRange(long id, CVideoControlPane* pane) override;
    void CalcRects() override;
    Handle SaveSettingsToHandle() override;
    void RestoreSettingsFromHandle(Handle settings) override;
    CGWorld* CapturePreview(Rect* requested) override;
    void CaptureMultipleFrames(Rect* source, Rect* destination, CLayerManager* layers, long count, long depth,
        CBetterString& baseName, long firstIndex) override;

    void StartSnapping() override;
    void StopSnapping() override;
    void SetupCaptureMode() override;
    void MakePreviewGW(Rect* rect) override;
    void GrabOneFrame(CGWorld* image, Rect* source, Rect* destination) override;
    bool CanGoDirectToGWorld(CGWorld* image) override;
    void SetupBufferedGrab(CGWorld* image, ASLROI* roi) override;
    void SetupDirectGrab(CGWorld* image, ASLROI* roi) override;
    void SetNormalLUT() override;
    void SetInverseLUT() override;
    void* SetupOneGrab(CGWorld* image, Rect* source, Rect* destination) override;
    void AbortCapture() override;

    // The look-up table of n entries for the shift: i shifted (right when negative), limited to n - 1; inverted,
    // n - 1 less that.
    static std::vector<std::uint16_t> MakeLUT(std::uint32_t entries, long shift, bool inverse);
    // Frame i of a stream (rows of the stream rectangle's width) into an image: the destination's rows and
    // columns from the source's top-left, both clipped to the stream rectangle and the image.
    static void CopyRawBits8Bit(
        const std::uint8_t* data, const Rect& stream, const Rect& source, const Rect& destination, CGWorld& image);
    static void CopyRawBits16Bit(const std::uint16_t* data, const Rect& stream, const Rect& source,
        const Rect& destination, CDeepGrayGWorld& image);

    CDIG16Camera* GetCurrentCamera() const { return currentCamera; }
    const std::vector<std::unique_ptr<CDIG16Camera>>& GetCameras() const { return cameras; }
    unsigned long GetTimeout() const { return timeOut; }

protected:
    void LoadLUT(bool inverse);
    // Waits for the end of the single-frame capture on the preemptive task.
    void WaitForCaptureCompleteX();
    static OSStatus CaptureCompleteThreadProc(void* grabber);
    void GrabAttempts();
    void GrabInto(CGWorld* image, CGWorld* target, Rect& source, Rect& destination);
    void StreamIntoLayers(const std::uint8_t* data, const Rect& stream, Rect* source, Rect* destination,
        CLayerManager* layers, long count, short depth, CBetterString& baseName, long firstIndex, long long interval,
        long bytesPerPixel, long pixels, const CTimeStamp& start);
    void SendTimeouts(unsigned long milliseconds);

    CDIG16Camera* currentCamera = nullptr;
    std::vector<std::unique_ptr<CDIG16Camera>> cameras;
    ASLROI roiCache = { 0, 0, 0, 0 };
    short bitShift = 0;
    short saturationBand = 0;
    bool deepTarget = false;
    std::unique_ptr<CSimpleTimer> progressTimer;
    long progressFrameTime = 0;
    unsigned long timeOut = 5000;
    Rect cameraFrameRect = { 0, 0, 0, 0 };
    std::atomic<std::int32_t> captureStatus { 0 };
    // The capture-complete tasks post their end here, so that the waiting thread sleeps until then.
    MPQueueID taskEnds = nullptr;
};
