/*
 * Runs a z-stack, time-lapse or multi-channel acquisition as one blocking loop. DoAcquisition
 * opens the progress window, Start resets the counters and prepares each chosen mode, and RunLoop
 * captures whenever the delay timer has run out, until Finish clears running. CaptureFrame stores
 * the layer IDs in capture order, and the merge at the end relies on that order to group the
 * channels. A cancel is thrown as a silent failure from ShowProgress; DoAcquisition answers it
 * with Abort and passes it on.
 */
#include "MAcquisitionTool.h"

#include "AcquisitionCapture.h"
#include "AcquisitionStatus.h"
#include "CAcquisitionDlg.h"
#include "CCaptureHub.h"
#include "MAcquisitionChannel.h"
#include "controls/CProgress.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CStringVariable.h"
#include "foundation/CVoidPtrArray.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/QXSound.h"
#include "image/CColourTable.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "imageops/CImageMerger.h"
#include "plugin-host/CFrameGrabber.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/MStateSaver.h"
#include "shared/devices/CFilterwheel.h"
#include "shared/devices/CFocusDrive.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr long kExposureControl = 6;
constexpr short kVariableOfList = 1;
constexpr double kMaxTotal = 4294967295.0;

// Texts of the engine's progress window (list gRB + 8).
enum : short { kProgressTexts = 8 };
enum : short { kProgressMerging = 6, kMergedLayerName = 7, kProgressAcquiring = 8 };
// Failures of the engine, numbered from the module's resource base.
enum : short { kNoFocusDrive = 21, kNoChannels = 22, kDriveLimitsReversed = 24, kNoFilterWheel = 25 };

CBetterString Text(short list, short index, std::initializer_list<CBetterString> values = {})
{
    return gCaptureHub->ModuleText(list, index, values);
}

} // namespace

MAcquisitionTool::MAcquisitionTool(CAcquisitionDlg& theDialog)
    : MAcquisitionTool(theDialog, FrontAcquisitionDocument())
{
}

// A document is required: its layer manager is fetched once here and used for every later capture
// and merge.
MAcquisitionTool::MAcquisitionTool(CAcquisitionDlg& theDialog, CBenchMainDocument* target)
    : dialog(theDialog)
    , nameStub("captured layer")
    , document(target)
    , delayTimer(0)
    , periodTimer(0)
{
    QX_ASSERT(document);
    layerManager = document->GetLayerManager();
}

MAcquisitionTool::~MAcquisitionTool()
{
    CloseProgress();
}

void MAcquisitionTool::SetFocusDrive(CFocusDrive* drive)
{
    focusDrive = drive;
    zRange = drive ? ZStackRangeOf(*drive) : ZStackRange {};
}

// Needs SetFocusDrive first, which sets the range. The slices include both ends, so n slices have
// n - 1 gaps: a range of 0 to 100 with n = 5 gives a spacing of 25. A negative n leaves the
// spacing as it was.
void MAcquisitionTool::SetNoSlices(long n)
{
    QX_ASSERT(focusDrive);
    if (n == 0)
        zSpacing = -1;
    else if (n == 1)
        zSpacing = 0;
    else if (n > 1)
        zSpacing = (float(zRange.top) - float(zRange.bottom)) / float(n - 1);
}

// The period and the count exclude each other: each setter zeroes the other's value, so the last
// one called decides how a time lapse ends.
void MAcquisitionTool::SetTimePeriod(double seconds)
{
    timePeriod = seconds;
    timePointsToCapture = 0;
}

void MAcquisitionTool::SetTimePointsToCapture(double count)
{
    timePointsToCapture = count;
    timePeriod = 0;
}

void MAcquisitionTool::DoAcquisition()
{
    running = false;
    try {
        // The window must exist before Start, because preparing a stack can already call Finish,
        // whose merge step needs it.
        unsigned long total = SetupProgressBar();
        Start();
        RunLoop(total);
    } catch (...) {
        // The dialog takes no new start while the engine runs: a failed or cancelled run ends here.
        Abort();
        CloseProgress();
        throw;
    }
    CloseProgress();
}

// Polls instead of sleeping, so the status text stays current and a cancel is noticed while a
// delay runs out.
void MAcquisitionTool::RunLoop(unsigned long total)
{
    // Progress has to use the unit of SetupProgressBar's total: elapsed timer time when a period
    // ends the run, passes with a capture otherwise.
    const bool measureElapsed = timeLapse && timePeriod != 0;
    unsigned long count = 0;
    while (running) {
        UpdateStatusText();
        // With a count set, the period is 0 and the count alone decides; with a period set, the
        // count is 0 and the timer decides. A count of 3 ends on the pass after the third capture,
        // without waiting out another delay.
        if (periodTimer.GetTimeRemaining() <= 0 && timePointsToCapture <= 0 && timeLapse) {
            Finish();
            continue;
        }
        if (delayTimer.GetTimeRemaining() <= 0) {
            if (multiChannel) {
                CaptureChannels();
            } else {
                CaptureFrame();
                layerManager->SelectLayerAndRefresh(NewestLayer());
            }
            // The delay starts before the drive moves on, so time spent moving counts towards it.
            delayTimer.SetTimer((long long)(delay * 1000));
            UpdateStatusText();
            count = measureElapsed ? (unsigned long)(UInt32(periodTimer.GetElapsedTime())) : count + 1;
            if (zStack)
                MoveFDriveToNextPosition();
            // The time point goes up only after the capture, so the layers just taken carry the
            // number the pass began with.
            if (timeLapse) {
                timePoint += 1;
                if (timePointsToCapture > 0)
                    timePointsToCapture -= 1;
            }
        }
        ShowProgress(double(count), double(total));
    }
}

void MAcquisitionTool::ShowProgress(double done, double total)
{
    QX_ASSERT(progress);
    // The count can overshoot its total: 5 done of 4 gives 125, which is held to 100.
    double percent = std::clamp(done / std::max(total, 1.0) * 100.0, 0.0, 100.0);
    if (!progress->Update(short(percent)))
        Failure(kSilentFailure, 0);
}

// A time lapse decides the total even when a stack runs too. For a stack it is the number of gaps,
// so 0 to 100 in steps of 25 gives 4 although five slices are taken. A spacing of 0 divides to
// infinity, caught by the upper limit, or to NaN for an empty range, which becomes 1.
unsigned long MAcquisitionTool::SetupProgressBar()
{
    CloseProgress();
    progress = new CProgress(100, dialog.GetTitle(), 1, 0);
    progress->SetMessage(Text(kProgressTexts, kProgressAcquiring));
    double total = 0;
    if (timeLapse)
        total = timePointsToCapture != 0 ? timePointsToCapture : timePeriod * 1000;
    else if (zStack && focusDrive)
        total = (float(zRange.top) - float(zRange.bottom)) / zSpacing;
    // At least 1 and within 32 bits, whatever the settings (NaN included).
    if (!(total >= 1))
        total = 1;
    return (unsigned long)std::min(total, kMaxTotal);
}

void MAcquisitionTool::CloseProgress()
{
    delete progress;
    progress = nullptr;
}

// Channels are prepared before the stack, so a missing channel list or filter wheel fails before
// the drive has moved, and exposures are measured where the drive stands at the start. running is
// set before the preparations because one of them may finish the run at once.
void MAcquisitionTool::Start()
{
    frameCounter = 0;
    running = true;
    currentZ = 0;
    capturedLayerIDs.clear();
    if (multiChannel)
        PrepareForMultiChannelAcquisition();
    if (zStack)
        PrepareForZStackAcquisition();
    if (timeLapse)
        PrepareForTimeLapseAcquisition();
}

void MAcquisitionTool::Finish()
{
    Abort();
    if (multiChannel)
        PostMultiChannelAcquisition();
}

// Can run twice, for instance when a merge fails inside Finish and DoAcquisition then aborts;
// returnToZStart keeps the second call from moving the drive again.
void MAcquisitionTool::Abort()
{
    running = false;
    ReturnFDriveToStart();
    UpdateStatusText();
}

// Auto exposure visits each selected channel once before the run and stores the exposure control's
// value in the channel, from where CaptureChannels sets it again for each frame.
void MAcquisitionTool::PrepareForMultiChannelAcquisition()
{
    if (channels.empty())
        Failure(gRB + kNoChannels, 0);
    if (configMethod == 0 && !filterWheel)
        Failure(gRB + kNoFilterWheel, 0);
    if (!autoExposure)
        return;
    CFrameGrabber* grabber = gCaptureHub->GetCurrentGrabber();
    for (MAcquisitionChannel* channel : channels) {
        if (!channel->GetSelected())
            continue;
        ConfigureForChannel(*channel);
        gCaptureHub->DispatchPlugMessage(kCaptureMsgAutoExposure, nullptr);
        if (grabber)
            channel->SetExposure(grabber->GetControlValue(kExposureControl));
    }
}

void MAcquisitionTool::PrepareForZStackAcquisition()
{
    if (!focusDrive)
        Failure(gRB + kNoFocusDrive, 0);
    if (zRange.top < zRange.bottom)
        Failure(gRB + kDriveLimitsReversed, 0);
    // A negative spacing means no slices: the run ends before the loop's first pass and before the
    // drive has moved.
    if (zSpacing < 0) {
        Finish();
        return;
    }
    // The position is stored and the flag raised before the first move, so a failure from there on
    // still sends the drive back.
    zStart = focusDrive->GetZPosition();
    returnToZStart = true;
    MoveFDriveToBottomPosition();
    sliceIndex = 1;
    nextZ = double(zRange.bottom) + zSpacing;
}

void MAcquisitionTool::PrepareForTimeLapseAcquisition()
{
    // A zero delay lets the first capture start at once. The period begins here, after the
    // channels and the stack are ready, so preparing them does not use it up.
    delayTimer.SetTimer(0);
    periodTimer.SetTimer((long long)(timePeriod * 1000));
    timePoint = 1;
}

void MAcquisitionTool::MoveFDriveToBottomPosition()
{
    QX_ASSERT(focusDrive);
    // The first slice is taken here: the drive must stand still first.
    focusDrive->MoveToZPos(zRange.bottom, false);
    currentZ = double(zRange.bottom);
}

// Called after each capture of a stack; ends the run when the rounded target lies above the top,
// or after one slice when the spacing is 0. nextZ adds up unrounded, so rounding errors do not
// build up: from 0 to 100 with a spacing of 33.3 the slices lie at 0, 33, 67 and 100.
void MAcquisitionTool::MoveFDriveToNextPosition()
{
    QX_ASSERT(focusDrive);
    // A spacing that is no number (a damaged setting) must never send the drive anywhere.
    if (!std::isfinite(nextZ) || std::lround(nextZ) > zRange.top || zSpacing == 0)
        Finish();
    else
        focusDrive->MoveToZPos(std::lround(nextZ), false);
    ++sliceIndex;
    currentZ = nextZ;
    nextZ += zSpacing;
}

void MAcquisitionTool::ReturnFDriveToStart()
{
    if (!returnToZStart)
        return;
    // Cleared before the move, so that a move that fails is not tried again by the Abort in
    // DoAcquisition.
    returnToZStart = false;
    if (focusDrive)
        focusDrive->MoveToZPos(zStart, true);
}

void MAcquisitionTool::CaptureChannels()
{
    for (MAcquisitionChannel* channel : channels) {
        if (!channel->GetSelected())
            continue;
        CFrameGrabber* grabber = gCaptureHub->GetCurrentGrabber();
        if (autoExposure && grabber)
            grabber->SetControlValue(kExposureControl, channel->GetExposure());
        ConfigureForChannel(*channel);
        // The channel's name replaces the name stub, and CaptureFrame uses it both in the layer's
        // name and as its Channel tag.
        nameStub = channel->GetName();
        CaptureFrame();
        CLayer* layer = NewestLayer();
        if (!channel->GetIsGreyScale())
            ColourLayer(*layer, channel->GetWavelength());
        layerManager->SelectLayerAndRefresh(layer);
    }
}

void MAcquisitionTool::ConfigureForChannel(MAcquisitionChannel& channel)
{
    if (configMethod == 0) {
        QX_ASSERT(filterWheel);
        filterWheel->SetFilterPosition(short(channel.GetFilterPosition()), 1);
    } else if (configMethod == 1) {
        QX_ASSERT(stateList);
        CBetterString wanted = channel.GetStateName();
        // The list counts from 1. Each saved state is unpacked into a temporary saver to compare
        // its name, and the first match is restored.
        for (long i = 1; i <= stateList->GetNumItems(); ++i) {
            MStateSaver saver;
            saver.RestoreFromHandle(static_cast<Handle>(stateList->NthItem(i)));
            if (saver.GetName() == wanted) {
                saver.RestoreStates(true, document);
                break;
            }
        }
    } else {
        QX_ASSERT(0);
    }
}

// The number in the name is the slice in a stack, else the time point, else the frame: slice 7 of
// "captured layer" becomes "captured layer_Z0007". A stack inside a time lapse is therefore
// numbered and tagged by slice only.
void MAcquisitionTool::CaptureFrame()
{
    ++frameCounter;
    CBetterString name = nameStub;
    if (zStack) {
        name += "_Z";
        AddPaddedNumberToName(name, sliceIndex);
    } else if (timeLapse) {
        name += "_T";
        AddPaddedNumberToName(name, long(timePoint));
    } else {
        AddPaddedNumberToName(name, frameCounter);
    }
    CaptureIntoNewLayer(layerManager, name, delay >= 10);
    CLayer* layer = NewestLayer();
    if (multiChannel)
        layer->AttachUserData(new CStringVariable("Channel", kVariableOfList, nameStub));
    if (zStack) {
        // Drive units are tenths of a micrometre, so a position of 255 is tagged as 25.5.
        layer->AttachUserData(new CFloatVariable("ZPosition", kVariableOfList, currentZ / 10.0));
        layer->AttachUserData(new CFloatVariable("ZStep", kVariableOfList, zSpacing / 10.0));
    } else if (timeLapse) {
        AttachTimepoint(layer, long(timePoint));
    }
    capturedLayerIDs.push_back((unsigned long)layer->GetLayerID());
}

// Must be called straight after a capture, before anything else adds a layer.
CLayer* MAcquisitionTool::NewestLayer() const
{
    CLayer* newLayer = layerManager->GetLastAddedLayer();
    QX_ASSERT(newLayer);
    return newLayer;
}

void MAcquisitionTool::AddPaddedNumberToName(CBetterString& name, long n)
{
    if (n < 10)
        name += "000";
    else if (n < 100)
        name += "00";
    else if (n < 1000)
        name += "0";
    name += n;
}

void MAcquisitionTool::ColourLayer(CLayer& layer, unsigned long wavelength)
{
    CGWorld* image = layer.GetImage();
    if (!image || image->GetDepth() != 8)
        return;
    // The ramp is built in a copy of the image's colour table, and the layer stays locked until
    // the changed table is set.
    CLayerLocker lock(&layer, true);
    CColourTable table;
    table.CopyMacCT(image->GetColours());
    table.Wavelength(0, 255, double(wavelength));
    image->SetColours(table.GetMacCT(), false);
}

// Groups the captured layers by k, the number of selected channels, so the selection must be the
// same as during the capture. With 3 channels and 4 slices there are 12 layers, merged after the
// 3rd, 6th, 9th and 12th.
void MAcquisitionTool::PostMultiChannelAcquisition()
{
    if (!mergeChannels)
        return;
    long k = std::count_if(channels.begin(), channels.end(), [](MAcquisitionChannel* c) { return c->GetSelected(); });
    if (k <= 1)
        return;
    QX_ASSERT(progress);
    progress->Update(0);
    progress->SetMessage(Text(kProgressTexts, kProgressMerging));
    CImageMerger merger;
    const size_t total = capturedLayerIDs.size();
    for (size_t j = 1; j <= total; ++j) {
        CLayer* source = layerManager->FindLayer(long(capturedLayerIDs[j - 1]));
        QX_ASSERT(source);
        merger.AddSrcLayer(source);
        if (long(j) % k == 0) {
            const Str255 noName = { 0 };
            CLayer* merged = layerManager->AddNewLayer(kImageLayer, 32, noName, true);
            merger.SetDestinationLayer(merged);
            if (short result = merger.Merge(2))
                Failure(result, 0);
            CBetterString sourceName;
            source->GetLayerName(sourceName);
            CBetterString name = Text(kProgressTexts, kMergedLayerName);
            // The last six characters, such as "_Z0007" or "_T0007", are the same for all channels
            // of a slice or time point, so the last source's name serves for the group.
            std::string_view suffix = sourceName.View();
            name += std::string(suffix.substr(suffix.size() > 6 ? suffix.size() - 6 : 0)).c_str();
            merged->SetLayerName(name);
            layerManager->SelectLayerAndRefresh(merged);
            merger.FreeLayers();
        }
        // Counts source layers rather than groups, and lets the user cancel between them.
        ShowProgress(double(j), double(total));
    }
}

void MAcquisitionTool::UpdateStatusText()
{
    dialog.UpdateStatusText(AcquisitionStatusText(running, frameCounter, delayTimer.GetTimeRemaining()));
}
