#pragma once

// The grabber of AxioCam cameras, driven through the AxioCam library (loaded by name at run time), which holds the
// camera's state: the grabber asks it back instead of keeping copies. Frames are 16-bit deep grey (14 bits) or,
// at 42 bits, 48-bit colour made 32-bit through the balances; the live preview comes from the library's fast
// acquisition. The library's callbacks are plain functions that reach the grabber last made.

#include "cameras/AxioCamCamera.h"
#include "foundation/CRect.h"
#include "plugin-host/CFrameGrabber.h"

#include <vector>

class CBetterPopupPane;
class CButton;
class CDeepGrayGWorld;
class CProgress;

// The settings record: 'Axio', 136 bytes, big-endian; the fields restored end at byte 56.
enum : long { kAxioSize = 136, kAxioLeast = 56 };
enum : UInt32 { kAxioMagic = 'Axio' };
// Module errors, gRB + n: an abort, a time-out, a white balance without light. A second acquisition: 10901.
enum : short { kAxioAborted = 2, kAxioTimedOut = 3, kAxioNoLight = 40 };
enum : short { kErrGrabberCapture = 10901 };

struct TAxioResolution {
    long width;
    long height;
    long scanMode;
};

class CAxiocamFrameGrabber : public CFrameGrabber {
public:
    // Opens the camera and reads its information and resolutions.
    CAxiocamFrameGrabber();
    ~CAxiocamFrameGrabber() override;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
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
    std::set<long> GetListOfControls(bool leaveOutButton) override;
    CBetterString GetCustomControlName(long id) override;
    double GetControlValue(long id) override;
    void SetControlValue(long id, double value) override;
    void CalcRects() override;

    virtual void SetBinning(short factor);
    virtual void SetResolution(long index);
    virtual void SetDepth(long bits);
    virtual void SetExposure(long milliseconds);
    virtual void SetGain(long gain);
    virtual void SetSharpen(bool on);
    virtual CGWorld* MakePreviewGWorld(const CRect& rect);
    virtual void AcquireOne(const CRect& source, const CRect& destination, CGWorld& image);
    virtual void Acquire16(const CRect& source, const CRect& destination, CDeepGrayGWorld& image);
    virtual void Acquire48(const CRect& source, const CRect& destination, CGWorld& image);
    virtual void AcquireOneFast(const CRect& source, const CRect& destination, CGWorld& image);
    virtual void Acquire16Fast(const CRect& source, const CRect& destination, CDeepGrayGWorld& image);
    virtual void Acquire48Fast(const CRect& source, const CRect& destination, CGWorld& image);
    virtual void Abort();
    virtual void CheckAbort();
    virtual void StartFastAcquire(const CRect& sar);
    virtual void WaitForFastAcquire();
    virtual void StopFastAcquire();
    virtual void DoResetWhiteBalance();
    virtual void DoWhiteBalance();
    virtual void DoBlackRef();
    virtual void GetCameraInfo();
    virtual void GetResolutionInfo();
    virtual CRect GetSAR();
    virtual void SetSAR(const CRect& requested);
    virtual void SetupResolutionPopup(CBetterPopupPane* popup);
    virtual void SetupDepthPopup(CBetterPopupPane* popup);
    virtual void SetupBinningPopup(CBetterPopupPane* popup);
    virtual int Callback(long done, long total, int phase);
    virtual bool ProgressCallback(long done, long total, int phase);

    TAxioResolution GetResolutionInfo(long index) const;
    long CurrentResolution();
    long CurrentDepth();
    long CurrentBinning();
    bool IsColor();
    bool IsFastRunning() const { return fastRunning; }
    long GetGain() const { return gain; }
    double GetRedBalance() const { return redBalance; }
    double GetGreenBalance() const { return greenBalance; }
    double GetBlueBalance() const { return blueBalance; }
    long ResolutionCount() const { return long(resolutions.size()); }

    // The sub-array of the requested rectangle (maximum-rectangle coordinates) in full-sensor pixels, aligned to
    // the binning: rows to 2 x binning, columns to 4 x binning.
    static McamRect AlignedSAR(
        const CRect& requested, const CRect& maximum, long fullWidth, long fullHeight, long binning);
    // 48-bit pixels (blue, green, red values; rows of buffer's width) into a 32-bit image through the shift and
    // the balances.
    static void CopyRawBits48Bit(const unsigned short* pixels, const CRect& buffer, const CRect& source,
        const CRect& destination, CGWorld& image, int shift, double red, double green, double blue);

    void FailAxioErr(long code) const;
    void Trace(const CBetterString& text) const;

    // The words of a scan mode (none for the plain mode 0).
    static CBetterString ScanModeText(long mode);

    static CAxiocamFrameGrabber* sGrabber;

protected:
    static int CallbackProc(long done, long total, int phase);
    static bool ProgressCallbackProc(long done, long total, int phase);
    CBetterString Text(short list, short item) const;
    void BroadcastControl(long id);
    int Shift();
    void WaitUntilIdle();
    // One acquisition by the library, given up with the time-out failure once the exposure and 5 s have passed.
    void Acquisition(unsigned short* buffer, long bytes);
    long TimeOutMilliseconds();

    SInt32 status = 1;
    volatile bool abortRequested = false;
    SInt32 progress = 0;
    SInt32 saturationBand = 0;
    SInt32 gain = 0;
    double redBalance = 1.0;
    double greenBalance = 1.0;
    double blueBalance = 1.0;
    std::vector<TAxioResolution> resolutions;
    CBetterPopupPane* resolutionPopup = nullptr;
    CBetterPopupPane* depthPopup = nullptr;
    CBetterPopupPane* binningPopup = nullptr;
    CButton* whiteBalanceButton = nullptr;
    CButton* resetButton = nullptr;
    CProgress* itsProgress = nullptr;
    unsigned short* fastBuffer = nullptr;
    SInt32 fastBufferSize = 0;
    volatile bool fastRunning = false;
    volatile bool fastWaiting = false;
    UInt64 lastFastFrame = 0;
    volatile UInt64 deadline = 0;
    volatile bool timedOut = false;
    CGWorld* previewImage = nullptr;
};
