/*
 * Carries one number, the gain, between the current grabber's control and a stream. SaveState
 * reads the control into the field, RestoreState writes the field back to the control, and PutTo
 * and GetFrom move the same field through a stream in one fixed order. The camera is looked up
 * afresh on each save and restore, so a state holds no pointer to a grabber that could go stale.
 */
#include "MQCamIntensifierState.h"

#include "CQImagingModule.h"
#include "MQCamFrameGrabber.h"
#include "foundation/CStream.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/cameras/GrabberSupport.h"

namespace {

enum : long { kIntensifierGain = 26 };
// STR# gRB + 8 item 1: the description, %1 the state's name and %2 the gain.
enum : short { kStateTexts = 8, kDescription = 1, kReservedWords = 8 };

// The cast gives null both for no grabber and for a grabber of another class, so one test covers
// both.
MQCamFrameGrabber* CurrentQCam()
{
    return dynamic_cast<MQCamFrameGrabber*>(MQCamIntensifierState::GetCurrentGrabber());
}

} // namespace

MQCamIntensifierState::MQCamIntensifierState(const CBetterString& stateName)
{
    SetName(stateName);
}

CFrameGrabber* MQCamIntensifierState::GetCurrentGrabber()
{
    return CurrentGrabberOfManager();
}

void MQCamIntensifierState::SaveState(CBenchMainDocument*)
{
    if (MQCamFrameGrabber* grabber = CurrentQCam())
        gain = grabber->GetControlValue(kIntensifierGain);
}

void MQCamIntensifierState::RestoreState(bool, CBenchMainDocument*)
{
    if (MQCamFrameGrabber* grabber = CurrentQCam())
        grabber->SetControlValue(kIntensifierGain, gain);
}

CBetterString MQCamIntensifierState::GetStateDescription() const
{
    CPlugLoader own(gModule);
    CBetterString text;
    text.LoadIndString(short(gRB + kStateTexts), kDescription);
    CBetterString value;
    value.SetFromDouble(gain, CBetterString::kGeneralFormat, 0);
    value += " levels";
    text.Replace(CBetterString("%1"), name);
    text.Replace(CBetterString("%2"), value);
    return text;
}

void MQCamIntensifierState::PutTo(CStream& stream)
{
    MState::PutTo(stream);
    stream.PutDouble(gain);
    // GetFrom reads back the same kReservedWords words and drops them; the two loops must agree,
    // or whatever follows in the stream is read from the wrong place.
    for (short n = 0; n < kReservedWords; ++n)
        stream << SInt32(0);
}

void MQCamIntensifierState::GetFrom(CStream& stream)
{
    MState::GetFrom(stream);
    gain = stream.GetDouble();
    SInt32 reserved = 0;
    for (short n = 0; n < kReservedWords; ++n)
        stream >> reserved;
}

TCL_DEFINE_CLASS_INFO(MQCamIntensifierState)
