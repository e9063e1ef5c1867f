/*
 * Keeps one control's value as a float, taken from the current DCAM grabber and set again on
 * restore. As long as controlId is -1, or there is no grabber, both steps are skipped and the
 * stored value stays.
 */
#include "MDCamSensitivityState.h"

#include "CDCamFrameGrabber.h"
#include "foundation/CStream.h"

#include <cstring>

namespace {

enum : short { kDescription = 5 };

} // namespace

MDCamSensitivityState::MDCamSensitivityState(const CBetterString& stateName, short control)
    : controlId(control)
{
    SetName(stateName);
}

void MDCamSensitivityState::SaveState(CBenchMainDocument* document)
{
    CDCamFrameGrabber* grabber = CurrentDCam(document);
    if (grabber && controlId != -1)
        sensitivity = float(grabber->GetControlValue(controlId));
}

void MDCamSensitivityState::RestoreState(bool, CBenchMainDocument* document)
{
    CDCamFrameGrabber* grabber = CurrentDCam(document);
    if (grabber && controlId != -1)
        grabber->SetControlValue(controlId, sensitivity);
}

CBetterString MDCamSensitivityState::GetStateDescription() const
{
    return Describe(kDescription, CBetterString(double(sensitivity)));
}

void MDCamSensitivityState::PutTo(CStream& stream)
{
    MState::PutTo(stream);
    // The float travels as its raw 32 bits, so it comes back exactly: 1.0 is written as
    // 0x3F800000. GetFrom reverses this and must read the bits before the control id.
    UInt32 bits = 0;
    std::memcpy(&bits, &sensitivity, sizeof bits);
    stream << bits << controlId;
    PutReserved(stream);
}

void MDCamSensitivityState::GetFrom(CStream& stream)
{
    MState::GetFrom(stream);
    UInt32 bits = 0;
    stream >> bits >> controlId;
    std::memcpy(&sensitivity, &bits, sizeof bits);
    SkipReserved(stream);
}

TCL_DEFINE_CLASS_INFO(MDCamSensitivityState)
