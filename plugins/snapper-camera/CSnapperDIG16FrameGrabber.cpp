// The DIG-16 grabber's board and camera set-up: the cameras and inputs, controls, rectangles, settings and the
// look-up tables. Its grabs are in CSnapperDIG16FrameGrabberCapture.cpp.

#include "CSnapperDIG16FrameGrabber.h"

#include "C4742Camera.h"
#include "C4742ColourCamera.h"
#include "C4742_95Camera.h"
#include "C4742_98Camera.h"
#include "C4880Camera.h"
#include "C4880_0xCamera.h"
#include "CCoolview12.h"
#include "CDIG16Camera.h"
#include "COrcaERCamera.h"
#include "CSnapperCamera.h"
#include "CXillixCamera.h"
#include "CXillixPMI.h"
#include "SnapperGlue.h"
#include "SnapperLibrary.h"

#include "app/CSessionLog.h"
#include "foundation/CSimpleTimer.h"
#include "foundation/CStringTable.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/storage/MacMemory.h"
#include "views/BusyCursors.h"

#include <algorithm>

namespace {

enum : short { kDIG16InputNames = 11 };
enum : long {
    kC4880Id = 2,
    kC4742_95Id = 3,
    kOrcaERId = 19,
    kC4880_9xId = 12,
    kC4880_9xSecondId = 17,
    kC4880_0xId = 15,
    kC4742_98Id = 18,
    kC4742ColourId = 16
};
enum : long { kBitShiftControl = 9, kBandControl = 10 };
// The board's capture time-out until a camera sets its own, and the least a camera's own may be.
enum : unsigned long { kDefaultTimeout = 5000, kShortestTimeout = 500 };
enum : std::uint32_t { kDefaultCameraType = 12, kTerminationParameter = 4, kGreyDepthBit = 0x80 };

// The plain models: ids 4 to 10 and the board's camera types.
const std::uint16_t kPlainModels[][2] = { { 4, 3 }, { 5, 4 }, { 6, 5 }, { 7, 7 }, { 8, 8 }, { 9, 9 }, { 10, 10 } };

// Gives the strict "less than" that the sort needs: equal names yield false both ways round.
bool NameBefore(const std::unique_ptr<CDIG16Camera>& a, const std::unique_ptr<CDIG16Camera>& b)
{
    const CBetterString& x = a->GetName();
    const CBetterString& y = b->GetName();
    return CompareText(static_cast<const char*>(x), static_cast<const char*>(y), SInt16(x.length()), SInt16(y.length()),
               nullptr)
        < 0;
}

void LogBoardLines(ASLHandle snapper)
{
    if (!SnapperTracing())
        return;
    const ASLStatus terminal = DIG16_get_parameter(snapper, kTerminationParameter);
    CBetterString termination("Snapper DIG-16 termination is set to ");
    termination += (terminal & 0x4000) ? "RS422" : "RS232";
    gSessionLog->AddMessage(termination, kSnapperTraceLevel);
    CBetterString fifo("Snapper DIG-16 FIFO size is ");
    fifo += (terminal & 0x8000) ? "16 bytes" : "32 bytes";
    gSessionLog->AddMessage(fifo, kSnapperTraceLevel);
}

} // namespace

// The board handle must exist before DIG16_initialize can use it, and the cameras are made only
// once the board is ready. No camera is selected yet at the end, so CalcRects leaves empty
// rectangles.
CSnapperDIG16FrameGrabber::CSnapperDIG16FrameGrabber()
    : progressTimer(std::make_unique<CSimpleTimer>(nullptr, 1))
{
    InitSnapper(kDIG16Board);
    FailASLError(DIG16_initialize(snapper, kDefaultCameraType, 0));
    LogBoardLines(snapper);
    MakeCameras();
    CalcRects();
}

CSnapperDIG16FrameGrabber::~CSnapperDIG16FrameGrabber()
{
    // Snapping stops while the current camera still exists, because StopSnapping calls into it.
    if (snapping)
        StopSnapping();
    DontUseErrorLog();
    // This pointer refers to an object that the vector owns, so it is dropped before the vector
    // destroys the cameras.
    currentCamera = nullptr;
    cameras.clear();
    UseErrorLog();
    if (taskEnds)
        MPDeleteQueue(taskEnds);
}

// Builds 19 cameras, twelve by name and seven from the table. Their order after sorting fixes the
// input numbers, 3 to 21, so a new model or a changed name can move the others. Code that must
// recognise a camera later should keep its id, not its input number.
void CSnapperDIG16FrameGrabber::MakeCameras()
{
    cameras.push_back(std::make_unique<C4742Camera>(this));
    cameras.push_back(std::make_unique<C4880Camera>(this, kC4880Id));
    cameras.push_back(std::make_unique<C4742_95Camera>(this, kC4742_95Id));
    cameras.push_back(std::make_unique<CCoolview12>(this));
    cameras.push_back(std::make_unique<COrcaERCamera>(this, kOrcaERId));
    cameras.push_back(std::make_unique<CXillixCamera>(this));
    cameras.push_back(std::make_unique<CXillixPMI>(this));
    cameras.push_back(std::make_unique<C4880_9xCamera>(this, kC4880_9xId));
    cameras.push_back(std::make_unique<C4880_9xCamera>(this, kC4880_9xSecondId));
    cameras.push_back(std::make_unique<C4880_0xCamera>(this, kC4880_0xId));
    cameras.push_back(std::make_unique<C4742_98Camera>(this, kC4742_98Id));
    cameras.push_back(std::make_unique<C4742ColourCamera>(this, kC4742ColourId));
    for (const auto& model : kPlainModels)
        cameras.push_back(std::make_unique<CDIG16Camera>(this, model[0], model[1]));
    // A stable sort keeps cameras with equal names in the order they were made, so the numbering
    // is the same on each run.
    std::stable_sort(cameras.begin(), cameras.end(), NameBefore);
    SetInput(1);
}

void CSnapperDIG16FrameGrabber::GetInputList(CStringTable* inputs, unsigned long* enabled)
{
    if (inputs) {
        CPlugLoader loader(gSnapperCamera);
        inputs->LoadStrings(short(gRB + kDIG16InputNames));
        // The camera names follow the fixed ones in vector order, the same order in which SetInput
        // counts cameras from 3.
        for (const auto& camera : cameras)
            inputs->Add(new CBetterString(camera->GetName()));
    }
    if (enabled)
        *enabled = ~0ul;
}

// Input 3 is the first camera. With 19 cameras, input 21 gives 21 - 2 = 19, which passes the test
// and picks index 18, while 22 picks none. Inputs 1 and 2 also mean no camera. Choosing the camera
// already in use returns before any capture state is touched.
void CSnapperDIG16FrameGrabber::SetInput(short input)
{
    CDIG16Camera* camera = nullptr;
    if (input > 2 && std::size_t(input - 2) <= cameras.size())
        camera = cameras[std::size_t(input - 3)].get();
    if (camera == currentCamera)
        return;
    TCaptureState state;
    // The capture state is saved before the old camera is finished and restored as the last step,
    // when the new camera is in place and listeners have been told.
    SaveCaptureState(&state);
    if (currentCamera) {
        // A failure while the old camera finishes is swallowed, so that it can't block the change
        // to another one.
        try {
            currentCamera->Finish();
        } catch (...) {
        }
    }
    currentCamera = camera;
    // The time-out and the inverse-table flag belonged to the previous camera, so the new one
    // starts from the defaults.
    timeOut = kDefaultTimeout;
    inverseLUTLoaded = false;
    BroadcastChange(kGrabberInputChanged, this);
    BroadcastChange(kGrabberFormatChanged, this);
    RestoreCaptureState(&state);
}

// Reverses SetInput: the camera at index i is input 3 + i. With no camera the answer is 1, even if
// input 2 was the one asked for.
short CSnapperDIG16FrameGrabber::GetInput()
{
    for (std::size_t i = 0; i < cameras.size(); ++i)
        if (cameras[i].get() == currentCamera)
            return short(3 + i);
    return 1;
}

void CSnapperDIG16FrameGrabber::SetupDialogPane(CPane* pane)
{
    if (!currentCamera)
        return;
    CPlugLoader loader(gSnapperCamera);
    currentCamera->SetupDialogPane(pane);
}

bool CSnapperDIG16FrameGrabber::DoSetupDialogCommand(long command)
{
    if (!currentCamera)
        return false;
    CPlugLoader loader(gSnapperCamera);
    return currentCamera->DoSetupDialogCommand(command);
}

void CSnapperDIG16FrameGrabber::DawdleSetupDialog(long* maxSleep)
{
    if (!currentCamera)
        return;
    CPlugLoader loader(gSnapperCamera);
    currentCamera->DawdleSetupDialog(maxSleep);
}

void CSnapperDIG16FrameGrabber::TearDownDialogPane()
{
    if (!currentCamera)
        return;
    CPlugLoader loader(gSnapperCamera);
    currentCamera->TearDownDialogPane();
}

short CSnapperDIG16FrameGrabber::GetBestDepth()
{
    // With no camera the depth falls back to 144, which is 0x80 for grey plus 16; the fastest
    // depth falls back to 136, grey plus 8.
    return currentCamera ? currentCamera->GetBestDepth() : 144;
}

short CSnapperDIG16FrameGrabber::GetFastestDepth()
{
    return currentCamera ? currentCamera->GetFastestDepth() : 136;
}

// Returns 1 when nothing is being captured, 3 when bit 0x80 of board register 3 is set and the
// capture has started, and 2 in the remaining cases.
short CSnapperDIG16FrameGrabber::GetStatus()
{
    if (!capturing)
        return 1;
    return (DIG16_read_dig16_reg(snapper, 3) & 0x80) && captureStarted ? 3 : 2;
}

// Gives -1 when there is nothing to measure and 0 while no frame time is known, which also keeps
// the division from dividing by zero. Otherwise it is the elapsed share of the frame time: 250 of
// 1000 gives 25, and 1200 of 1000 is held at 100.
short CSnapperDIG16FrameGrabber::GetProgress()
{
    if (!snapping || !currentCamera)
        return -1;
    if (progressFrameTime <= 0)
        return 0;
    const long percent = progressTimer->ElapsedTime() * 100 / progressFrameTime;
    return short(std::clamp<long>(percent, 0, 100));
}

std::set<long> CSnapperDIG16FrameGrabber::GetListOfControls(bool forUserData)
{
    std::set<long> controls;
    if (currentCamera) {
        controls = currentCamera->GetListOfControls(forUserData);
        // Band control is offered only for cameras whose best depth has the grey bit; MakeControls
        // applies the same test, and the two must agree.
        if (currentCamera->GetBestDepth() & kGreyDepthBit)
            controls.insert(kBandControl);
    }
    controls.insert(kBitShiftControl);
    return controls;
}

void CSnapperDIG16FrameGrabber::MakeControls(CPane* enclosure)
{
    if (!currentCamera)
        return;
    currentCamera->MakeControls(enclosure);
    MakeStandardControl(enclosure, kBitShiftControl);
    if (currentCamera->GetBestDepth() & kGreyDepthBit)
        MakeStandardControl(enclosure, kBandControl);
}

CBetterString CSnapperDIG16FrameGrabber::GetCustomControlName(long id)
{
    return currentCamera ? currentCamera->GetCustomControlName(id) : CBetterString("");
}

double CSnapperDIG16FrameGrabber::GetControlValue(long id)
{
    if (id == kBitShiftControl)
        return bitShift;
    if (id == kBandControl)
        return saturationBand;
    return currentCamera ? currentCamera->GetControlValue(id) : 0.0;
}

void CSnapperDIG16FrameGrabber::SetControlValue(long id, double value)
{
    if (id == kBitShiftControl) {
        // The fraction is cut off before the limits apply, so 2.9 becomes 2 and 12 becomes 8.
        // LoadLUT builds its table from this shift, so a table already on the board is out of date
        // after the change.
        bitShift = short(std::clamp(long(value), -8l, 8l));
        ForceLUTUpdate();
    } else if (id == kBandControl) {
        saturationBand = short(value);
    } else if (currentCamera) {
        currentCamera->SetControlValue(id, value);
    }
    BroadcastControlChange(id);
}

void CSnapperDIG16FrameGrabber::ChangeControlRange(long id, CVideoControlPane* pane)
{
    if (currentCamera)
        currentCamera->ChangeControlRange(id, pane);
}

// An id of -1 stands for no particular control, so just the general message goes out. Listeners
// get the address of a parameter, which is valid only during the broadcast.
void CSnapperDIG16FrameGrabber::BroadcastConfigChange(long id)
{
    BroadcastChange(kGrabberStateRestored, &id);
    if (id != -1)
        BroadcastControlChange(id);
}

void CSnapperDIG16FrameGrabber::BroadcastResetControls()
{
    BroadcastChange(kGrabberFormatChanged, nullptr);
    BroadcastChange(kGrabberStateRestored, nullptr);
}

void CSnapperDIG16FrameGrabber::SetTimeout(unsigned long milliseconds)
{
    // Only records the value, with 500 as the floor, so 100 is kept as 500. The board's own
    // time-outs are written by SendTimeouts.
    timeOut = std::max<unsigned long>(milliseconds, kShortestTimeout);
    CBetterString line("Timeout is ");
    line += long(milliseconds);
    line += "ms";
    SnapperTrace(line);
}

// Writes one value to three board parameters in turn; each result is checked before the next is
// written.
void CSnapperDIG16FrameGrabber::SendTimeouts(unsigned long milliseconds)
{
    for (std::uint32_t parameter : { 32u, 64u, 256u })
        FailASLError(DIG16_set_parameter(snapper, parameter, std::uint32_t(milliseconds)));
}

// The camera is initialised on its first use, the rectangles are then worked out afresh, and the
// camera starts before the inherited snapping does. StopSnapping undoes the last two in reverse
// order.
void CSnapperDIG16FrameGrabber::StartSnapping()
{
    SetWatchCursor();
    if (!currentCamera)
        return;
    if (!currentCamera->IsInitialised())
        currentCamera->Initialise();
    CalcRects();
    currentCamera->StartGrabbing();
    CSnapperFrameGrabber::StartSnapping();
}

void CSnapperDIG16FrameGrabber::StopSnapping()
{
    SetWatchCursor();
    if (!snapping)
        return;
    CSnapperFrameGrabber::StopSnapping();
    if (currentCamera)
        currentCamera->StopGrabbing();
}

void CSnapperDIG16FrameGrabber::SetupCaptureMode()
{
    // Sub-sampling of 1, 2 or 4 has a capture mode; with any other factor the board keeps the mode
    // it has.
    const std::uint32_t mode = subSample == 1 ? 258 : subSample == 2 ? 264 : subSample == 4 ? 272 : 0;
    if (mode)
        FailASLError(DIG16_set_capture(snapper, mode));
}

// Derives the image size from the camera's frame and the sub-sampling. cameraFrameRect keeps the
// frame at full scale, while maxRect starts at 0, 0 and is scaled down. A frame 1346 wide and 1025
// high at factor 2 gives 673 by 512, and clearing the lowest bit makes the width an even 672.
void CSnapperDIG16FrameGrabber::CalcRects()
{
    if (!snapper || !currentCamera) {
        SetRect(&maxRect, 0, 0, 0, 0);
        frameRect = maxRect;
        return;
    }
    Rect frame;
    currentCamera->GetFrameRect(&frame);
    const std::uint32_t mode = currentCamera->GetDataMode();
    if (mode == kData8Bit || mode == kData16Bit) {
        ASLROI area;
        RectToASLROI(frame, area);
        FailASLError(DIG16_set_active_area(snapper, &area));
        // The area is converted back after the call, so a change the board library makes to it
        // carries through to the rectangles.
        ASLROIToRect(area, frame);
    }
    cameraFrameRect = frame;
    const long factor = std::max<long>(subSample, 1);
    SetRect(
        &maxRect, 0, 0, short(((frame.right - frame.left) / factor) & ~1l), short((frame.bottom - frame.top) / factor));
    // Any smaller frame chosen earlier is replaced by the full one.
    frameRect = maxRect;
    // The cached region is forgotten, so the next SetROI reaches the board even if its numbers are
    // the same as before.
    ResetROICache();
}

void CSnapperDIG16FrameGrabber::ResetROICache()
{
    roiCache = { 0, 0, 0, 0 };
}

void CSnapperDIG16FrameGrabber::SetROI(const ASLROI& roi)
{
    // Repeated grabs of one region skip the board call. An all-zero cache stands for nothing sent
    // yet.
    if (roi.x == roiCache.x && roi.y == roiCache.y && roi.width == roiCache.width && roi.height == roiCache.height)
        return;
    roiCache = roi;
    FailASLError(DIG16_set_ROI(snapper, 0x80000001, &roi));
}

// Saves in two places: the camera's id goes into a machine-level preference, and the camera's own
// settings go back to the caller, or null without a camera. The id is stored big-endian in the
// first four bytes, with -1 for no camera.
Handle CSnapperDIG16FrameGrabber::SaveSettingsToHandle()
{
    Handle record = NewHandleClear(kDIG16PrefSize);
    if (record) {
        toolbox::StoreBE32(*record, std::uint32_t(currentCamera ? currentCamera->GetID() : -1));
        if (UpdateOrAddPrefResource(kDIG16PrefType, gRB, record, kMachinePrefLevel) != 0)
            DisposeHandle(record);
    }
    return currentCamera ? currentCamera->SaveSettingsToHandle() : nullptr;
}

void CSnapperDIG16FrameGrabber::RestoreSettingsFromHandle(Handle settings)
{
    // The camera is dropped first, so a missing or short record, or an id that no camera has,
    // leaves none selected. The settings are then passed on only if a camera was found.
    SetInput(1);
    if (Handle record = GetPrefResource(kDIG16PrefType, gRB, kMachinePrefLevel)) {
        const long id = GetHandleSize(record) >= 4 ? long(SInt32(toolbox::LoadBE32(*record))) : -1;
        DisposeHandle(record);
        for (std::size_t i = 0; i < cameras.size(); ++i)
            if (cameras[i]->GetID() == id)
                SetInput(short(3 + i));
    }
    if (currentCamera && settings)
        currentCamera->RestoreSettingsFromHandle(settings);
}

// Entry i is i shifted left, or right for a negative shift, and held at the top value. With 4096
// entries and a shift of 2, entry 1000 gives 4000 and entry 2000 gives 8000, held at 4095;
// inverted they are 95 and 0. With a shift of -2, entry 1000 gives 250.
std::vector<std::uint16_t> CSnapperDIG16FrameGrabber::MakeLUT(std::uint32_t entries, long shift, bool inverse)
{
    std::vector<std::uint16_t> table(entries);
    const std::uint64_t top = entries ? entries - 1 : 0;
    for (std::uint32_t i = 0; i < entries; ++i) {
        std::uint64_t v = 0;
        // Shifts of 32 or more give 0, and 64-bit arithmetic holds the smaller ones without losing
        // bits before the limit is applied.
        if (shift >= 0)
            v = shift >= 32 ? 0 : std::uint64_t(i) << shift;
        else
            v = -shift >= 32 ? 0 : std::uint64_t(i) >> -shift;
        v = std::min(v, top);
        table[i] = std::uint16_t(inverse ? top - v : v);
    }
    return table;
}

void CSnapperDIG16FrameGrabber::LoadLUT(bool inverse)
{
    SnapperTrace(CBetterString(inverse ? "Setting inverse LUT" : "Setting normal LUT"));
    const ASLStatus entries = DIG16_get_LUT_max_addr(snapper);
    FailASLError(entries);
    // The status is checked for failure first, and then its low 16 bits are the table size. A size
    // of zero means there is nothing to load.
    if ((entries & 0xFFFF) == 0)
        return;
    std::vector<std::uint16_t> table;
    try {
        table = MakeLUT(entries & 0xFFFF, bitShift, inverse);
    } catch (const std::bad_alloc&) {
        // Lack of memory is turned into the toolbox's own error code, so it is reported like other
        // failures.
        Failure(memFullErr, 0);
    }
    FailASLError(DIG16_set_LUTs(snapper, 2, 0, table.data()));
}

void CSnapperDIG16FrameGrabber::SetNormalLUT()
{
    LoadLUT(false);
}

void CSnapperDIG16FrameGrabber::SetInverseLUT()
{
    LoadLUT(true);
}
