/*
 * Carries the value of control 26, the live mode, between the current SPOT grabber and a stream.
 * With no grabber or one of another kind, saving keeps the old value and restoring does nothing.
 */
#include "MSpotRTFocusModeState.h"

#include "CSPOTCamera.h"
#include "CSPOTFrameGrabber.h"
#include "foundation/CStream.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/cameras/GrabberSupport.h"

namespace {

enum : short { kReservedWords = 8, kLiveOn = 3, kLiveOff = 4 };
enum : long { kLiveModeControl = 26 };

} // namespace

MSpotRTFocusModeState::MSpotRTFocusModeState(const CBetterString& stateName)
{
    SetName(stateName);
}

void MSpotRTFocusModeState::SaveState(CBenchMainDocument*)
{
    if (auto* grabber = dynamic_cast<CSPOTFrameGrabber*>(CurrentGrabberOfManager()))
        value = grabber->GetControlValue(kLiveModeControl);
}

void MSpotRTFocusModeState::RestoreState(bool, CBenchMainDocument*)
{
    if (auto* grabber = dynamic_cast<CSPOTFrameGrabber*>(CurrentGrabberOfManager()))
        grabber->SetControlValue(kLiveModeControl, value);
}

CBetterString MSpotRTFocusModeState::GetStateDescription() const
{
    CPlugLoader own(gSPOTCamera);
    CBetterString text;
    text.LoadIndString(gRB, value != 0 ? kLiveOn : kLiveOff);
    return text;
}

void MSpotRTFocusModeState::PutTo(CStream& stream)
{
    MState::PutTo(stream);
    // After the base class's part come 8 bytes of value and eight zero longs, 40 bytes in all.
    stream << value;
    for (short n = 0; n < kReservedWords; ++n)
        stream << SInt32(0);
}

void MSpotRTFocusModeState::GetFrom(CStream& stream)
{
    MState::GetFrom(stream);
    stream >> value;
    SInt32 reserved = 0;
    // The reserved longs are read and dropped; reading fewer than PutTo wrote would leave the
    // stream in the middle of this object.
    for (short n = 0; n < kReservedWords; ++n)
        stream >> reserved;
}

TCL_DEFINE_CLASS_INFO(MSpotRTFocusModeState)
