#pragma once

// The frame grabber of the cameras reached through the C14 camera library (the Jenoptik C14 and the Leica DC500):
// a 1300 x 1030 sensor, 18 scan modes from binned 260 x 206 to micro-scanned 3900 x 3090, grey (14 bits in 16)
// or colour (16-bit blue, green, red samples). Single acquisitions serve captures; a fast continuous acquisition
// into a buffer that stays allocated serves the live preview. The subclasses only tie it to their module.
//
// A library that never finishes a frame is given up on after the exposure plus a margin: the acquisition fails
// with kC14TimedOut and the camera is told to abort.

#include "plugin-host/CFrameGrabber.h"
#include "shared/cameras/C14Library.h"

#include <chrono>

class CBetterPopupPane;
class CButton;
class CDeepGrayGWorld;
class CProgress;
class CRect;

// Failures of the C14 grabber: 17300 + the library's status below 1000, and these.
enum : short {
    kC14ErrorBase = 17300,
    kC14StatusTooLarge = 17325,
    kC14TimedOut = 17326,
    kC14Aborted = 17327,
    kC14ModeNotAllowed = 17328,
    kC14NoLight = 17329,
    kGrabberBusy = 10901
};

// The grabber's fixed resources: control names, scan-mode names, camera texts, the scan-mode menu and the black
// reference's alert; and the setup pane's commands.
enum : short { kC14ControlNames = 17300, kC14ScanModeNames = 17301, kC14CameraTexts = 17302 };
enum : short { kC14ScanModeMenu = 17300, kC14BlackRefAlert = 17300 };
enum : long { kC14ResetWhiteBalanceCmd = 17300, kC14WhiteBalanceCmd = 17301, kC14BlackRefCmd = 17302 };
// The two controls of its own: scan mode and white balance.
enum : long { kC14ScanModeControl = 'JC14', kC14WhiteBalanceControl = 'JC15' };
// The settings handle: 140 bytes in the machine's byte order, magic 'JC14'.
enum : long { kC14SettingsSize = 140, kC14SettingsMagic = 'JC14' };

// The settings handle's fields.
struct TC14Settings {
    SInt32 magic;
    SInt32 scanMode;
    SInt32 exposure;
    SInt32 saturationBand;
    SInt32 gain;
    double redFactor;
    double greenFactor;
    double blueFactor;
    SInt32 whiteLevel;
    SInt32 blackLevel;
    double gamma;
} __attribute__((packed));
static_assert(sizeof(TC14Settings) == 60);

class CC14BaseFrameGrabber : public CFrameGrabber {
public:
    CC14BaseFrameGrabber();
    ~CC14BaseFrameGrabber() override;

    CGWorld* CapturePreview(Rect* requested) override;
    void TearDownPreview() override;
    void CaptureFrame(CGWorld* image, Rect* source, Rect* destination) override;
    short GetBestDepth() override;
    short GetFastestDepth() override;
    short GetStatus() override;
    short GetProgress() override;
    void SetupDialogPane(CPane* pane) override;
    bool DoSetupDialogCommand(long command) override;
    void TearDownDialogPane() override;
    Handle SaveSettingsToHandle() override;
    void RestoreSettingsFromHandle(Handle settings) override;
    void MakeControls(CPane* enclosure) override;
    std::set<long> GetListOfControls(bool forUserData) override;
    CBetterString GetCustomControlName(long id) override;
    double GetControlValue(long id) override;
    void SetControlValue(long id, double value) override;
    void CalcRects() override;

    virtual void SetScanMode(meScanMode mode);
    virtual void SetExposure(long milliseconds);
    virtual void SetGain(long shift);
    virtual void SetWhiteLevel(long level);
    virtual void SetBlackLevel(long level);
    virtual void SetGamma(double value);
    virtual CGWorld* MakePreviewGWorld(Rect* rect);
    virtual void AcquireOne(const CRect& source, const CRect& destination, CGWorld& image);
    virtual void Acquire16(const CRect& source, const CRect& destination, CGWorld& image);
    virtual void Acquire48(const CRect& source, const CRect& destination, CGWorld& image);
    virtual void AcquireOneFast(const CRect& source, const CRect& destination, CGWorld& image);
    virtual void Acquire16Fast(const CRect& source, const CRect& destination, CGWorld& image);
    virtual void Acquire48Fast(const CRect& source, const CRect& destination, CGWorld& image);
    virtual void Abort();
    virtual void CheckAbort() const;
    virtual void StartFastAcquire(const CRect& area);
    virtual void WaitForFastAcquire();
    virtual void StopFastAcquire();
    virtual void DoResetWhiteBalance();
    virtual void DoWhiteBalance();
    virtual void DoBlackRef();
    virtual void GetCameraInfo();
    virtual void SetupScanModePopup(CBetterPopupPane* popup);
    // The pop-up's text of a scan mode (1-17): its name, and for a mode this camera cannot take the kind of camera
    // that takes it. Read from the plug-in's resources, which must be current.
    CBetterString ScanModeItemText(long mode) const;
    virtual unsigned char Callback(long done, long total, unsigned long refcon);
    virtual unsigned char ProgressCallback(long done, long total, unsigned long refcon);

    void Trace(const CBetterString& text) const;
    void FailC14Err(long status) const;
    static short ScanModeToMenu(long mode);
    static long MenuToScanMode(short item);
    // The scan area in frame coordinates; SetSAR rounds it to even sensor pixels.
    CRect GetSAR() const;
    void SetSAR(const CRect& area);
    void CopyRawBits16Bit(
        const UInt16* buffer, const CRect& area, const CRect& source, const CRect& destination, CDeepGrayGWorld& image);

    static unsigned char CallbackProc(long done, long total, unsigned long refcon);
    static unsigned char ProgressCallbackProc(long done, long total, unsigned long refcon);

    bool IsColor() const { return colour; }
    bool IsFastRunning() const { return fastRunning; }
    meScanMode GetScanMode() const { return imageParams.scanMode; }
    // Whether the camera allows the mode: colour cameras the colour modes and the grey ones they share.
    bool ModeAllowed(long mode) const;

protected:
    // The time after which a frame that has not come is given up on.
    std::chrono::milliseconds FrameTimeOut() const;
    void StartFrameClock();
    bool FrameOverdue() const;
    // Acquires into image directly, or through a temporary of the acquisition's kind over destination.
    void AcquireInto(CGWorld& image, const CRect& source, const CRect& destination, bool fast);
    // meAcquisition into the buffer, with the time-out and the library's status turned into failures.
    void RunAcquisition(UInt16* buffer);
    // The scan area, once the next fast frame of it is in the fast buffer.
    CRect NextFastFrame(const CRect& src, const CRect& dest);
    long ExposureMilliseconds() const;
    void Broadcast(long id);
    CBetterString ControlText(short list, short item) const;

    SInt32 status = 1;
    bool abortRequested = false;
    SInt32 progress = 0;
    SInt32 saturationBand = 0;
    SInt32 gain = 0;
    double redFactor = 1.0;
    double greenFactor = 1.0;
    double blueFactor = 1.0;
    double gamma = 1.0;
    SInt32 blackLevel = 0;
    SInt32 whiteLevel = 16383;
    meImageParams imageParams = {};
    bool colour = false;
    meInfo cameraInfo = {};
    CButton* whiteBalanceButton = nullptr;
    CButton* resetButton = nullptr;
    CProgress* itsProgress = nullptr;
    UInt16* fastBuffer = nullptr;
    unsigned long fastBufferLength = 0;
    bool fastRunning = false;
    bool waitingForFastFrame = false;
    CGWorld* previewImage = nullptr;
    // Added to the exposure for the frame's time-out.
    std::chrono::milliseconds timeOutMargin { 5000 };
    std::chrono::steady_clock::time_point frameDeadline;
    bool timedOut = false;

    static meTransitionVector sCallbackVector;
};
