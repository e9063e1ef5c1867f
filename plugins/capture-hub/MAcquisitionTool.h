#pragma once

// The acquisition engine behind the z-stack and multi-channel dialogs: it runs a whole acquisition inside the
// dialog's start command, capturing frames of the current grabber into new layers of one image document,
// moving the focus drive between slices and the filter wheel or saved states between channels, tagging each
// layer with its channel, z position or time point, and at the end optionally merging the channels of each
// slice or time point into one colour layer. A progress window shows how far it is and lets the user cancel.

#include "ZStackRange.h"
#include "foundation/CBetterString.h"
#include "foundation/CTimer.h"

#include <vector>

class CAcquisitionDlg;
class CBenchMainDocument;
class CFilterwheel;
class CFocusDrive;
class CLayer;
class CLayerManager;
class CProgress;
class CVoidPtrArray;
class MAcquisitionChannel;

class MAcquisitionTool {
public:
    // Captures into the document of the front image window.
    explicit MAcquisitionTool(CAcquisitionDlg& dialog);
    MAcquisitionTool(CAcquisitionDlg& dialog, CBenchMainDocument* target);
    ~MAcquisitionTool();
    MAcquisitionTool(const MAcquisitionTool&) = delete;
    MAcquisitionTool& operator=(const MAcquisitionTool&) = delete;

    bool IsRunning() const { return running; }
    void SetZStackAcquisition(bool on) { zStack = on; }
    void SetMultiChannelAcquisition(bool on) { multiChannel = on; }
    void SetTimelapseAcquisition(bool on) { timeLapse = on; }
    // 0: each channel is a filter-wheel position; 1: each channel is a saved state.
    void SetChannelConfigMethod(short method) { configMethod = method; }
    void SetAutoExposure(bool on) { autoExposure = on; }
    void SetMergeChannels(bool on) { mergeChannels = on; }
    void SetChannels(std::vector<MAcquisitionChannel*> list) { channels = std::move(list); }
    void SetFilterWheel(CFilterwheel* wheel) { filterWheel = wheel; }
    void SetStateList(CVoidPtrArray* states) { stateList = states; }
    // Drive units of 0.1 um; -1 takes no slices, 0 one slice.
    void SetZSpacing(float spacing) { zSpacing = spacing; }
    // The stack's range is fixed here, where the drive stands now.
    void SetFocusDrive(CFocusDrive* drive);
    const ZStackRange& GetZRange() const { return zRange; }
    // The spacing that spreads n slices over the stack's range.
    void SetNoSlices(long n);
    // Seconds from the end of one capture to the start of the next.
    void SetDelay(double seconds) { delay = seconds; }
    void SetTimePeriod(double seconds);
    void SetTimePointsToCapture(double count);
    void SetNameStub(CBetterString name) { nameStub = std::move(name); }

    // Runs one acquisition to its end. A failure or a cancel (failure 1) ends the run first: the engine is
    // idle again and its progress window closed.
    void DoAcquisition();
    void Start();
    // Ends the run, then merges the channels of a multi-channel run.
    void Finish();
    void Abort();

    long GetFrameCounter() const { return frameCounter; }
    const std::vector<unsigned long>& GetCapturedLayerIDs() const { return capturedLayerIDs; }
    CBenchMainDocument* GetDocument() const { return document; }

    // "0001" ... "0999", then the plain number.
    static void AddPaddedNumberToName(CBetterString& name, long n);
    // Gives an 8-bit layer the colour ramp of the wavelength; other depths stay grey.
    static void ColourLayer(CLayer& layer, unsigned long wavelength);

private:
    unsigned long SetupProgressBar();
    void RunLoop(unsigned long total);
    void PrepareForZStackAcquisition();
    void PrepareForMultiChannelAcquisition();
    void PrepareForTimeLapseAcquisition();
    void PostMultiChannelAcquisition();
    void CaptureChannels();
    void CaptureFrame();
    void ConfigureForChannel(MAcquisitionChannel& channel);
    void MoveFDriveToBottomPosition();
    void MoveFDriveToNextPosition();
    void ReturnFDriveToStart();
    void UpdateStatusText();
    CLayer* NewestLayer() const;
    void CloseProgress();
    // Updates the progress window; a cancel fails silently.
    void ShowProgress(double done, double total);

    bool running = false;
    CAcquisitionDlg& dialog;
    bool zStack = false;
    bool multiChannel = false;
    bool timeLapse = false;
    short configMethod = 0;
    bool autoExposure = false;
    bool mergeChannels = false;
    std::vector<MAcquisitionChannel*> channels;
    CFilterwheel* filterWheel = nullptr;
    CVoidPtrArray* stateList = nullptr;
    double zSpacing = 0;
    CFocusDrive* focusDrive = nullptr;
    ZStackRange zRange;
    // Where the drive stood when the stack began; it goes back there when the stack ends.
    long zStart = 0;
    bool returnToZStart = false;
    long sliceIndex = 0;
    double nextZ = 0;
    double currentZ = 0;
    double delay = 0;
    double timePeriod = 0;
    double timePoint = 0;
    double timePointsToCapture = 0;
    CBetterString nameStub;
    long frameCounter = 0;
    std::vector<unsigned long> capturedLayerIDs;
    CLayerManager* layerManager = nullptr;
    CBenchMainDocument* document = nullptr;
    CTimer delayTimer;
    CTimer periodTimer;
    CProgress* progress = nullptr;
};
