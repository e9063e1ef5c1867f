/*
 * Sets the board up for a camera's data width and keeps the state that models share: the width,
 * the data mode, the frame and the flags for initialised and grabbing. Initialise goes through
 * InitDataWidth to Init8Bit or Init16Bit, which run InitSnapper when the board needs a fresh setup
 * and end in SetDataWidth. These calls are virtual, so a model can replace one step and keep the
 * rest. Many other methods do nothing or give a neutral answer until a model overrides them.
 */
#include "CDIG16Camera.h"

#include "CSnapperCamera.h"
#include "CSnapperDIG16FrameGrabber.h"
#include "SnapperGlue.h"
#include "SnapperLibrary.h"

#include "foundation/Failure.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/base/MacErrors.h"

namespace {

enum : short { kModelNames = 1, kNoStreamModes = 2 };
enum : std::uint32_t { kDataWidthQuery = 0x800, kStartCamera = 9, kStopCamera = 34 };

} // namespace

CDIG16Camera::CDIG16Camera(CSnapperDIG16FrameGrabber* grabber, long id, std::uint16_t cameraType)
    : grabber(grabber)
    , cameraType(cameraType)
    , id(id)
{
    if (!grabber)
        Failure(memFullErr, 0);
    CPlugLoader loader(gSnapperCamera);
    name.LoadIndString(short(gRB + kModelNames), short(id));
}

CDIG16Camera::~CDIG16Camera()
{
    // By now the model's own part is destroyed, so the base's stop is the one that runs; a model
    // with its own StopGrabbing needs Finish called before. Errors are swallowed because a
    // destructor must not throw.
    if (initialised) {
        initialised = false;
        try {
            CDIG16Camera::StopGrabbing();
        } catch (...) {
        }
    }
}

void CDIG16Camera::Initialise()
{
    sourceRect = { 0, 0, 0, 0 };
    InitDataWidth();
    StopGrabbing();
    // Set after the board setup and the stop have succeeded, so a failure in either does not mark
    // the camera as initialised.
    initialised = true;
    grabber->CalcRects();
    grabber->BroadcastConfigChange(-1);
}

bool CDIG16Camera::IsInitialised()
{
    return initialised;
}

void CDIG16Camera::Finish()
{
    // Cleared first, so that even if the stop fails the camera counts as finished and the
    // destructor does not try again.
    initialised = false;
    StopGrabbing();
}

void CDIG16Camera::StartGrabbing()
{
    if (UsesMPlusControl())
        FailASLError(DIG16_set_mplus_ctrl(grabber->GetSnapper(), kStartCamera));
    grabbing = true;
}

void CDIG16Camera::PreGrab()
{
}

void CDIG16Camera::TriggerGrab()
{
}

void CDIG16Camera::PostGrab()
{
}

void CDIG16Camera::AbortGrab()
{
}

void CDIG16Camera::StopGrabbing()
{
    if (UsesMPlusControl())
        FailASLError(DIG16_set_mplus_ctrl(grabber->GetSnapper(), kStopCamera));
    grabbing = false;
}

long CDIG16Camera::GetFrameTime()
{
    return frameTime;
}

void CDIG16Camera::SetSourceRect(Rect* rect)
{
    *rect = frameRect;
}

void CDIG16Camera::GetFrameRect(Rect* rect)
{
    *rect = frameRect;
}

void CDIG16Camera::SetupDialogPane(CPane*)
{
}

bool CDIG16Camera::DoSetupDialogCommand(long)
{
    return false;
}

void CDIG16Camera::DawdleSetupDialog(long*)
{
}

void CDIG16Camera::TearDownDialogPane()
{
}

void CDIG16Camera::MakeControls(CPane*)
{
}

std::set<long> CDIG16Camera::GetListOfControls(bool)
{
    return {};
}

CBetterString CDIG16Camera::GetCustomControlName(long)
{
    return CBetterString("");
}

double CDIG16Camera::GetControlValue(long id)
{
    // Control 6 is the exposure.
    return id == 6 ? double(exposure) : 0.0;
}

void CDIG16Camera::SetControlValue(long, double)
{
}

void CDIG16Camera::ChangeControlRange(long, CVideoControlPane*)
{
}

void CDIG16Camera::InitSnapper()
{
    const ASLHandle board = grabber->GetSnapper();
    FailASLError(DIG16_initialize(board, cameraType, 8));
    grabber->ForceLUTUpdate();
    grabber->ResetROICache();
    ASLROI roi;
    FailASLError(DIG16_get_active_area(board, &roi));
    // The frame is stored before CalcRects runs, so GetFrameRect already answers with the new
    // area.
    ASLROIToRect(roi, frameRect);
    grabber->CalcRects();
    dataMode = kDataNone;
}

void CDIG16Camera::SetDataWidth(std::uint16_t width, std::uint32_t bytes, std::uint32_t format, std::uint32_t mode)
{
    const ASLHandle board = grabber->GetSnapper();
    cameraWidth = width;
    FailASLError(DIG16_set_image_data_width(board, width));
    FailASLError(DIG16_set_format(board, bytes, format));
    grabber->ForceLUTUpdate();
    // Stored after the board has accepted the width and format. If either fails following a fresh
    // setup, the mode is still kDataNone and the next attempt sets the board up again.
    dataMode = mode;
    grabber->CalcRects();
}

void CDIG16Camera::InitDataWidth()
{
    // Forgetting the mode forces Init8Bit or Init16Bit to run InitSnapper. Called directly, those
    // two skip it when switching between 8-bit and 16-bit data.
    dataMode = kDataNone;
    if (cameraWidth == 8)
        Init8Bit();
    else
        Init16Bit();
}

void CDIG16Camera::Init8Bit()
{
    if (dataMode != kData8Bit && dataMode != kData16Bit)
        InitSnapper();
    SetDataWidth(8, 1, 2, kData8Bit);
}

void CDIG16Camera::Init16Bit()
{
    if (dataMode != kData8Bit && dataMode != kData16Bit)
        InitSnapper();
    const ASLStatus width = DIG16_get_data_width(grabber->GetSnapper(), kDataWidthQuery);
    // The result is an error or the width, so it is checked before its low 16 bits are taken.
    FailASLError(width);
    SetDataWidth(std::uint16_t(width & 0xFFFF), 2, 14, kData16Bit);
}

void CDIG16Camera::InitStream8Bit()
{
    // Agrees with SupportsDatastream, which answers false; a model with streaming must override
    // both.
    Failure(short(gRB + kNoStreamModes), 0);
}

void CDIG16Camera::InitStream16Bit()
{
    Failure(short(gRB + kNoStreamModes), 0);
}

std::uint16_t CDIG16Camera::GetCameraWidth()
{
    return cameraWidth;
}

std::uint32_t CDIG16Camera::GetDataMode()
{
    return dataMode;
}

Handle CDIG16Camera::SaveSettingsToHandle()
{
    // Null means there are no settings to keep, so a caller must expect it.
    return nullptr;
}

void CDIG16Camera::RestoreSettingsFromHandle(Handle)
{
}

bool CDIG16Camera::SupportsDatastream()
{
    return false;
}

void CDIG16Camera::SetStreamROI(Rect*)
{
}

void CDIG16Camera::PreStreamGrab()
{
}

long CDIG16Camera::TriggerStreamGrab()
{
    return 0;
}

void CDIG16Camera::PostStreamGrab()
{
}

short CDIG16Camera::GetBestDepth()
{
    // Depths are 128 plus the bits of a pixel: a 12-bit camera gives 140, and the fastest depth,
    // 136, is the 8-bit one.
    return short(128 + cameraWidth);
}

short CDIG16Camera::GetFastestDepth()
{
    return 136;
}

bool CDIG16Camera::WantsToPostProcessGWorlds()
{
    return false;
}

void CDIG16Camera::PostProcess(CGWorld*, CGWorld*, Rect*, Rect*)
{
}
