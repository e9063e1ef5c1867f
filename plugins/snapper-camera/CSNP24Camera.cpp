/*
 * Gives a camera model neutral behaviour: the hooks do nothing or return a fixed answer, so a
 * model overrides just the steps it needs. The state that changes is initialised: Initialise sets
 * it, and Finish and the destructor clear it before they stop grabbing.
 */
#include "CSNP24Camera.h"

#include "foundation/Failure.h"
#include "toolbox/base/MacErrors.h"

CSNP24Camera::CSNP24Camera(CSnapper24FrameGrabber* grabber)
    : grabber(grabber)
{
    if (!grabber)
        Failure(memFullErr, 0);
}

CSNP24Camera::~CSNP24Camera()
{
    if (!initialised)
        return;
    initialised = false;
    try {
        // By now the derived part is gone, so this class's own version runs.
        CSNP24Camera::StopGrabbing();
    } catch (...) {
    }
}

void CSNP24Camera::Initialise()
{
    initialised = true;
}

bool CSNP24Camera::IsInitialised()
{
    return initialised;
}

void CSNP24Camera::Finish()
{
    // Cleared first, so that the destructor does not stop the camera again, even when an override
    // of StopGrabbing throws.
    initialised = false;
    StopGrabbing();
}

void CSNP24Camera::StartGrabbing()
{
}

void CSNP24Camera::PreGrab()
{
}

void CSNP24Camera::TriggerGrab()
{
}

void CSNP24Camera::PostGrab()
{
}

void CSNP24Camera::StopGrabbing()
{
}

void CSNP24Camera::SetupDialogPane(CPane*)
{
}

bool CSNP24Camera::DoSetupDialogCommand(long)
{
    return false;
}

void CSNP24Camera::DawdleSetupDialog(long*)
{
}

void CSNP24Camera::TearDownDialogPane()
{
}

bool CSNP24Camera::DisableTriggerOption()
{
    return false;
}

void CSNP24Camera::MakeControls(CPane*)
{
}

std::set<long> CSNP24Camera::GetListOfControls(bool)
{
    return {};
}

CBetterString CSNP24Camera::GetCustomControlName(long)
{
    return CBetterString("");
}

double CSNP24Camera::GetControlValue(long)
{
    return 0.0;
}

void CSNP24Camera::SetControlValue(long, double)
{
}

Handle CSNP24Camera::SaveSettingsToHandle()
{
    return nullptr;
}

void CSNP24Camera::RestoreSettingsFromHandle(Handle)
{
}

short CSNP24Camera::GetSnapperInput()
{
    return 1;
}

void CSNP24Camera::InputStandardChanged(short)
{
}
