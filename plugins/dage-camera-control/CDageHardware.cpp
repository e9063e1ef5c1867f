/*
 * Runs one camera controller for the host: it starts the serial device, sets the camera up, brings
 * out the palette and carries out the exposure task. The device has to exist before the palette,
 * which reads through it by way of the global module pointer. Idle passes drive both afterwards,
 * and a failure there is left for the next pass. Once the serial server stops, the device is gone
 * and its pointer null, so later calls test that pointer first.
 */
#include "CDageHardware.h"

#include "CDageDevice.h"
#include "CDagePalette.h"
#include "app/CSessionLog.h"
#include "automation/CParamList.h"
#include "automation/CParameter.h"
#include "controls/CPaletteDock.h"
#include "controls/CPaletteWindowSaver.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <cmath>
#include <string>

CDageHardware* gModule = nullptr;
short gRB = 0;

namespace {

enum : short { kCallbackGetFreePaletteDock = 12 };
enum : short { kStartedItem = 2, kNotStartedItem = 3 };
const TDageShutterMode kStartShutterMode = TDageShutterMode(2);
const TDageStorageMode kStartStorageMode = TDageStorageMode(1);

} // namespace

// The resource base has to be stored before anything else runs: the log lines, the palette's
// strings and its camera icon are numbered from it.
CDageHardware::CDageHardware(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gRB = GetResBase();
    gModule = this;
}

CDageHardware::~CDageHardware()
{
    delete itsDevice;
    itsDevice = nullptr;
    // A module made later has put itself in the global, so it is cleared just when it still points
    // here.
    if (gModule == this)
        gModule = nullptr;
}

CBetterString CDageHardware::Text(short list, short index)
{
    CPlugLoader own(this);
    CBetterString text;
    text.LoadIndString(list, index);
    return text;
}

CPaletteDock* CDageHardware::FreeDock()
{
    long dock = 0;
    if (CallHost(kCallbackGetFreePaletteDock, {}, &dock) != noErr)
        return nullptr;
    return reinterpret_cast<CPaletteDock*>(dock);
}

void CDageHardware::AppStartingUp()
{
    itsDevice = new CDageDevice;
    StartDevice();
    // Without a controller on the line there is nothing to show: the palette is made when one first answers. A
    // palette the user has placed before comes back as it was left.
    if (itsDevice->ControllerHeard() || HasSavedPlace())
        MakePalette();
}

bool CDageHardware::HasSavedPlace() const
{
    auto* saver = dynamic_cast<CPaletteWindowSaver*>(gWindowSaver);
    return saver && saver->FindDockIDContainingSig(CDagePalette::kSignature) >= 0;
}

void CDageHardware::MakePalette()
{
    // Without a dock the failure leaves itsPalette null, so an idle pass can ask for one again
    // once the controller has been heard.
    CPaletteDock* dock = FreeDock();
    if (!dock)
        Failure(memFullErr, 0);
    itsPalette = new CDagePalette(dock, this);
    dock->AddPalette(itsPalette);
    itsPalette->MakeAvailableToUser(true);
    itsPalette->SetToCameraExposure();
}

void CDageHardware::StartDevice()
{
    short line = kStartedItem;
    short level = kLogInfo;
    // A step that throws skips the ones after it: when the shutter mode gets no answer, the
    // storage mode is not sent.
    try {
        itsDevice->InitialiseSerialComms();
        itsDevice->CheckDageDevice();
        itsDevice->SetShutterMode(kStartShutterMode);
        itsDevice->SetCCDStorageMode(kStartStorageMode);
        // Replies that make no sense leave the commands carried out but the camera not answering.
        if (!itsDevice->CameraAnswers())
            Failure(kErrSerialBadReply, 0);
    } catch (...) {
        line = kNotStartedItem;
        level = kLogWarning;
    }
    // A controller the user has given no port was asked nothing.
    if (gSessionLog && !itsDevice->HasNoPort())
        gSessionLog->AddMessage(Text(short(gRB + 1), line), level);
}

void CDageHardware::Idle()
{
    if (!itsDevice)
        return;
    try {
        itsDevice->CheckDageDevice();
        if (!itsPalette && itsDevice->ControllerHeard())
            MakePalette();
        if (itsPalette)
            itsPalette->Update(itsDevice->CameraAnswers());
    } catch (...) {
        // The next idle tries again.
    }
}

void CDageHardware::ServerStopping()
{
    if (!itsDevice)
        return;
    itsDevice->FinishSerialComms();
    delete itsDevice;
    itsDevice = nullptr;
}

short CDageHardware::DispatchPlugMessage(short message, void* data)
{
    if (message == kSerialMsgServerStopping) {
        ServerStopping();
        return noErr;
    }
    return CAutoModule::DispatchPlugMessage(message, data);
}

void CDageHardware::AutoSetupDefaultState(taskSetupRec* setup)
{
    if (!setup)
        return;
    // The old handle is released first, then replaced by twelve zeroed bytes. AutoDoFunction
    // demands that the handle exists but reads nothing from it.
    if (setup->settings)
        DisposeHandle(setup->settings);
    setup->settings = NewHandleClear(kTaskDataSize);
    if (!setup->settings)
        Failure(memFullErr, 0);
}

void CDageHardware::AutoDoFunction(taskExecuteRec* task)
{
    if (!task || task->taskNumber != kSetExposureTask)
        return;
    if (!task->settings)
        quorvex_assertion_failed("execRecord->taskData", __FILE__, __LINE__);
    if (!itsDevice)
        return;
    double seconds = 0;
    if (CVariable* variable = task->params ? task->params->ExtractVariable(1) : nullptr)
        seconds = variable->GetAsDouble();
    const double microseconds = std::trunc(seconds * 1000000.0);
    // A time past either end, or no number at all, takes the nearer limit.
    SInt64 exposure = kMinExposure;
    // The limits are compared as doubles before the cast, because converting a double outside the
    // integer's range is undefined. 20 seconds becomes 20000000 and is cut to 10200000; 0.0002
    // seconds becomes 200 and stays at 1000, as does a NaN, for which both comparisons are false.
    if (microseconds >= double(kMaxExposure))
        exposure = kMaxExposure;
    else if (microseconds > double(kMinExposure))
        exposure = SInt64(microseconds);
    itsDevice->SetExposure(exposure);
    // The palette reads the exposure back from the camera, so it shows what was taken and not what
    // was asked.
    if (itsPalette)
        itsPalette->SetToCameraExposure();
}

void CDageHardware::AutoTaskDescription(taskSetupRec* setup)
{
    if (!setup || !setup->description || setup->header[0] != kSetExposureTask)
        return;
    std::string seconds = "0.0";
    if (CParameter* parameter = setup->params ? setup->params->FindByParamID(1) : nullptr) {
        seconds = std::string(parameter->valueText.View());
        // A parameter text that carries its own quotes would show them doubled in the sentence
        // below. The size test keeps a lone quote from matching as both ends.
        if (seconds.size() >= 2 && seconds.front() == '"' && seconds.back() == '"')
            seconds = seconds.substr(1, seconds.size() - 2);
    }
    CBetterString text("Set the exposure time to \"%1\" seconds");
    text.Replace(CBetterString("%1"), CBetterString(seconds.c_str()));
    *setup->description = text;
}
