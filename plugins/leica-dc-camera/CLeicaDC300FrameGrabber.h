#pragma once

// The Leica DC300 camera through the DFC camera library. The camera describes itself: the grabber builds its list
// of scan modes (mode code, binning, colour, bit depth) from what the library offers and the user picks an entry.
// Offset, gain and exposure go to the library in its own units; the grabber scales the samples it receives to the
// scan mode's bit depth. One asynchronous acquisition per frame, polled until done, serves captures and the live
// preview alike; a failed frame is tried once more, an aborted one never, and a frame that never comes is given up
// after the exposure plus a margin.

#include "plugin-host/CFrameGrabber.h"
#include "shared/cameras/DFCLibrary.h"

#include <chrono>
#include <vector>

class CBetterPopupPane;
class CButton;
class CDeepGrayGWorld;
class CRect;

// Controls of its own: the scan mode (the entry of the list, from 1) and white balance.
enum : long { kDC300ScanModeControl = 17200, kDC300WhiteBalanceControl = 17201 };
// The settings handle: 148 bytes in the machine's byte order, magic 'L500'.
enum : long { kDC300SettingsSize = 148, kDC300SettingsMagic = 'L500' };
// Failures beyond the library's statuses (gRB + status), numbered from the resource base: an aborted frame, a
// frame that never came, white balance without light.
enum : short { kDC300Aborted = 2, kDC300TimedOut = 90, kDC300NoLight = 91 };

// The settings handle's fields.
struct TDC300Settings {
    SInt32 magic;
    SInt32 scanModeIndex;
    SInt32 exposure;
    SInt32 saturationBand;
    SInt32 digitalGain;
    double redFactor;
    double greenFactor;
    double blueFactor;
    SInt32 gain;
    SInt32 offset;
    SInt32 whiteLevel;
    SInt32 blackLevel;
    double gamma;
} __attribute__((packed));
static_assert(sizeof(TDC300Settings) == 68);

class CLeicaDC300FrameGrabber : public CFrameGrabber {
public:
    // One entry of the scan-mode list.
    struct CScanParam {
        SInt32 mode;
        SInt32 binning;
        SInt32 components;
        SInt32 bitsPerComponent;
    };

    CLeicaDC300FrameGrabber();
    ~CLeicaDC300FrameGrabber() override;

    CGWorld* CapturePreview(Rect* requested) override;
    void TearDownPreview() override;
    void CaptureFrame(CGWorld* image, Rect* source, Rect* destination) override;
    short GetBestDepth() override;
    short GetFastestDepth() override;
    short GetStatus() override;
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

    virtual void SetScanMode(long index);
    virtual void SetExposure(unsigned long milliseconds);
    virtual void SetDigitalGain(long shift);
    virtual void SetGain(long gain);
    virtual void SetOffset(long offset);
    virtual void SetWhiteLevel(long level);
    virtual void SetBlackLevel(long level);
    virtual void SetGamma(double value);
    virtual CGWorld* MakePreviewGWorld(Rect* rect);
    virtual void AcquireOne(const CRect& source, const CRect& destination, CGWorld& image);
    virtual void Acquire16(const CRect& source, const CRect& destination, CGWorld& image);
    virtual void Acquire48(const CRect& source, const CRect& destination, CGWorld& image);
    virtual void Acquire32(const CRect& source, const CRect& destination, CGWorld& image);
    virtual void Abort();
    virtual void DoResetWhiteBalance();
    virtual void DoWhiteBalance();
    virtual void GetCameraInfo();

    void Trace(const CBetterString& text) const;
    void FailDC300Err(long status) const;
    CRect GetSAR() const;
    void SetSAR(const CRect& area);
    // One frame into the record's buffer of bufferSize bytes.
    void AcquireAndWait(unsigned long bufferSize);
    CBetterString GetScanModeDescription(long index) const;
    void SetupScanModePopup(CBetterPopupPane* popup);

    bool IsColor() const { return imageParams.components > 1; }
    long GetScanModeIndex() const { return scanModeIndex; }
    const std::vector<CScanParam>& GetScanModes() const { return scanModes; }

protected:
    void Broadcast(long id);
    long LargestLevel() const;
    // Grey samples aligned to the top of 16 bits, brought to the mode's depth with the digital gain.
    void ScaleSamples(UInt16* samples, unsigned long count) const;
    void OneAttempt();
    CBetterString Text(short list, short item) const;

    SInt32 status = 1;
    bool abortRequested = false;
    SInt32 saturationBand = 0;
    SInt32 digitalGain = 0;
    double redFactor = 1.0;
    double greenFactor = 1.0;
    double blueFactor = 1.0;
    double gamma = 1.0;
    SInt32 blackLevel = 0;
    SInt32 whiteLevel = 65535;
    UInt32 exposure = 0xFFFFFFFF;
    DFCParams imageParams = {};
    DFCParams inFlight = {};
    SInt32 scanModeIndex = 0;
    bool regionToValidate = false;
    DFCInfo cameraInfo = {};
    CButton* whiteBalanceButton = nullptr;
    CButton* resetButton = nullptr;
    std::vector<CScanParam> scanModes;
    CGWorld* previewImage = nullptr;
    // Added to the exposure for a frame's time-out.
    std::chrono::milliseconds timeOutMargin { 5000 };
};
