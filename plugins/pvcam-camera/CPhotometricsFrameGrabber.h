#pragma once

// The grabber of Photometrics cameras, driven through the PVCAM library (loaded by name at run time). The input
// list holds "no camera", a separator and the cameras PVCAM knows; choosing a camera opens it and applies the
// stored settings. Frames are 16-bit deep grey, or 32-bit colour demosaiced from a red, green, green, blue
// mosaic when colour mode is on and nothing is binned. Every acquisition is one PVCAM sequence written straight
// into a handle, set up again only when what it depends on changed; its wait yields to the other cooperative
// threads so that an abort from another one is seen.

#include "cameras/PVCamCamera.h"
#include "foundation/CRect.h"
#include "foundation/CSimpleTimer.h"
#include "plugin-host/CFrameGrabber.h"

class CBetterCheckBox;
class CBetterPopupPane;
class CButton;
class CDeepGrayGWorld;
class CEditText;
class CArrowButton;
class CTimeStamp;

bool operator==(const rgn_type& a, const rgn_type& b);
bool operator!=(const rgn_type& a, const rgn_type& b);

// The settings record: 'PMET', 66 bytes, big-endian. One of at least the always-applied fields' length and of the
// extended length (balances, clear, trigger and alternate readout).
enum : long { kPMETSize = 66, kPMETLeast = 51, kPMETExtended = 62 };
enum : UInt32 { kPMETMagic = 'PMET' };

// Module errors, gRB + n: a sequence that failed, an abort, a time-out.
enum : short { kPVSequenceFailed = 1, kPVAborted = 2, kPVTimedOut = 3, kPVNoLight = 4 };

class CPhotometricsFrameGrabber : public CFrameGrabber {
public:
    // What the camera was last set up for.
    struct SequenceSetup {
        SInt32 frames = 0;
        rgn_type region = {};
        SInt16 mode = 0;
        UInt32 exposure = 0;
    };

    // Initialises PVCAM and its sequences and logs the library's version and camera count; opens no camera.
    CPhotometricsFrameGrabber();
    // Closes the open camera and releases the library.
    ~CPhotometricsFrameGrabber() override;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void SetupPreview() override;
    CGWorld* CapturePreview(Rect* requested) override;
    void TearDownPreview() override;
    void StartCapture() override;
    void CaptureFrame(CGWorld* image, Rect* source, Rect* destination) override;
    void CaptureMultipleFrames(Rect* source, Rect* destination, CLayerManager* layers, long count, long depth,
        CBetterString& baseName, long firstIndex) override;
    void FinishCapture() override;
    void GetInputList(CStringTable* inputs, unsigned long* enabled) override;
    void SetInput(short input) override;
    short GetInput() override;
    short GetBestDepth() override;
    short GetFastestDepth() override;
    short GetStatus() override;
    short GetProgress() override;
    void SetupDialogPane(CPane* pane) override;
    bool DoSetupDialogCommand(long command) override;
    void DawdleSetupDialog(long* maxSleep) override;
    void TearDownDialogPane() override;
    Handle SaveSettingsToHandle() override;
    void RestoreSettingsFromHandle(Handle settings) override;
    void MakeControls(CPane* enclosure) override;
    std::set<long> GetListOfControls(bool leaveOutButton) override;
    CBetterString GetCustomControlName(long id) override;
    double GetControlValue(long id) override;
    void SetControlValue(long id, double value) override;
    void CalcRects() override;

    virtual void SetFrameTransfer(bool on);
    virtual void SetMPP(bool on);
    virtual void SetAlternateReadout(bool on);
    virtual void SetShutterMode(long item);
    virtual void SetClearMode(long item);
    virtual void SetTriggerMode(long item);
    virtual void SetSpeedNum(unsigned short index);
    virtual void SetGainNum(unsigned short gain);
    virtual void SetTempSet(short setpoint);
    virtual void SetExposure(unsigned long milliseconds);
    virtual void SetHBin(unsigned long factor);
    virtual void SetVBin(unsigned long factor);
    virtual void SetColourMode(bool on);
    virtual bool GetFrameTransfer() { return frameTransfer; }
    virtual bool GetMPP() { return mpp; }
    virtual bool GetAlternateReadout() { return alternateReadout; }
    virtual long GetShutterMode() { return shutterMode; }
    virtual long GetClearMode() { return clearMode; }
    virtual long GetTriggerMode() { return triggerMode; }
    virtual unsigned short GetSpeedNum() { return speedIndex; }
    virtual unsigned short GetGainNum() { return gainIndex; }
    virtual short GetTempSet() { return setpoint; }
    virtual unsigned long GetExposure() { return exposure; }
    virtual unsigned long GetHBin() { return hBin; }
    virtual unsigned long GetVBin() { return vBin; }
    virtual short GetTemperature();
    virtual bool GetColourMode() { return colourMode; }
    virtual CGWorld* MakePreviewGWorld(const CRect& rect);
    virtual void GetCameraNames(CStringTable* names);
    virtual void GetSpeedNames(CStringTable* names);
    virtual void GetGainNames(CStringTable* names);
    virtual void AcquireOne(const CRect& source, const CRect& destination, CGWorld& image);
    virtual void AcquireSecondOfTwo(const CRect& source, const CRect& destination, CDeepGrayGWorld& image);
    virtual void AcquireMultiple(const CRect& rect, Handle buffer, int count);
    virtual void AbortSequence();
    virtual void FinishSequence();
    virtual long LockBuffer(Handle buffer);
    virtual void UnlockBuffer(Handle buffer, long sizeBefore);
    virtual void CameraToSetupDialog();
    virtual void UpdateTempDisplay();
    virtual void DoInfoDialog();
    virtual void UpdateParMode();
    virtual void SendTempSet();

    void SetRedBalance(double gain);
    void SetGreenBalance(double gain);
    void SetBlueBalance(double gain);
    double GetRedBalance() const { return redBalance; }
    double GetGreenBalance() const { return greenBalance; }
    double GetBlueBalance() const { return blueBalance; }
    void AutoColourBalance();
    // Colour output: colour mode on and both binning factors 1.
    bool ColourOutput() const { return colourMode && hBin == 1 && vBin == 1; }
    bool CameraOpen() const { return camera >= 0; }
    short GetBitDepth() const { return bitDepth; }
    long GetBitShift() const { return bitShift; }
    bool IsBusy() const { return busy; }
    // The exposure mode the trigger item asks of PVCAM.
    SInt16 ExposureMode() const;
    // The PVCAM region of a rectangle of binned pixels.
    rgn_type RegionOf(const CRect& rect) const;
    const SequenceSetup& GetLastSetup() const { return lastSetup; }

    // Milliseconds a sequence may take: count x exposure, a hundredth of a millisecond a byte of its buffer,
    // and 5 s.
    static unsigned long SequenceTimeOut(long count, unsigned long exposure, unsigned long bufferSize);
    static void VersionToText(unsigned long version, CBetterString& text);
    // The text of a readout speed: its bits and its pixel rate in MHz or kHz.
    static CBetterString SpeedText(short bits, unsigned long pixelNanoseconds);

    // A failing PVCAM call (false): its error is logged and raised.
    void FailPVErr(rs_bool result);
    void LogPVError(int16 code);
    void Trace(const CBetterString& text) const;

protected:
    bool IsParamAvailable(uns32 param);
    uns16 GetParamValueType(uns32 param);
    double GetParamValue(uns32 param, int16 attribute);
    void SetParamValue(uns32 param, double value);
    double GetParamValueFromIndex(uns32 param, uns32 index);
    uns32 GetParamIndexFromValue(uns32 param, double value);
    void LogCameraInfo();
    void CloseCamera();
    void OpenCamera(const char* name);
    CBetterString Text(short list, short item) const;
    void BroadcastControl(long id);
    void SetBalance(double& field, double gain, long id);
    void SetBinning(UInt32& field, unsigned long factor, long control);
    void GrayToColour(CGWorld* grey, CGWorld* colour, const Rect* source, const Rect* destination);
    void TranslateGrayToColour(CGWorld* grey, CGWorld* colour, const Rect* source, const Rect* destination);
    // Waits, yielding, while another acquisition runs.
    void WaitWhileBusy();
    void PollSequence(int16& status, uns32& arrived, unsigned long timeOut);
    void CopyFramesToLayers(Handle buffer, const CRect& source, const CRect& destination, CLayerManager* layers,
        long count, long depth, CBetterString& baseName, long firstIndex, const CTimeStamp& start, long long elapsed);
    void MakeSetupPopups(CPane* pane, short width);
    void MakeSetupTexts(CPane* pane, short width);

    SInt16 camera = -1;
    SInt16 input = 1;
    SInt16 bitDepth = 16;
    bool frameTransfer = true;
    bool mpp = true;
    bool alternateReadout = false;
    SInt32 shutterMode = 1;
    SInt32 clearMode = 1;
    SInt32 triggerMode = 1;
    UInt16 speedIndex = 0;
    UInt16 gainIndex = 1;
    SInt16 setpoint = -1000;
    UInt32 exposure = 100;
    UInt32 hBin = 1;
    UInt32 vBin = 1;
    UInt32 multiplicationGain = 0;
    bool colourMode = false;
    bool previewIsDeepGrey = true;
    double redBalance = 1.0;
    double blueBalance = 1.0;
    double greenBalance = 1.0;
    UInt32 sequenceBufferSize = 0;
    volatile bool busy = false;
    volatile bool abortRequested = false;
    SInt32 bitShift = 0;
    SInt32 saturationBand = 0;
    bool setpointPending = true;
    CBetterCheckBox* frameTransferBox = nullptr;
    CBetterCheckBox* mppBox = nullptr;
    CBetterCheckBox* colourBox = nullptr;
    CBetterCheckBox* alternateBox = nullptr;
    CBetterPopupPane* speedPopup = nullptr;
    CBetterPopupPane* gainPopup = nullptr;
    CBetterPopupPane* triggerPopup = nullptr;
    CBetterPopupPane* shutterPopup = nullptr;
    CBetterPopupPane* clearPopup = nullptr;
    CArrowButton* hBinArrows = nullptr;
    CArrowButton* vBinArrows = nullptr;
    CArrowButton* setpointArrows = nullptr;
    CEditText* hBinText = nullptr;
    CEditText* vBinText = nullptr;
    CEditText* setpointText = nullptr;
    CEditText* temperatureText = nullptr;
    CButton* balanceButton = nullptr;
    UInt32 nextTemperatureDisplay = 0;
    CSimpleTimer sequenceTimer;
    SequenceSetup lastSetup;
    SInt32 setupNeeded = 1;
    CGWorld* previewImage = nullptr;
};
