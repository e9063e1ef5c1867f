/*
 * Keeps one control of the current grabber as a whole-number bit shift. Saving and restoring both
 * ask MVideoState for the grabber anew; without one they change nothing, so an earlier shift
 * stays. PutTo and GetFrom must keep the same order: base data, shift, reserved bytes.
 */
#include "MVideoDigGainState.h"

#include "MVideoState.h"
#include "VideoStateStreams.h"
#include "VideoStateTexts.h"
#include "foundation/CStream.h"
#include "plugin-host/CFrameGrabber.h"

namespace {

enum : long { kDigitalGain = 9 };
enum : short { kDigGainStateText = 11 };

} // namespace

MVideoDigGainState::MVideoDigGainState(const CBetterString& stateName)
{
    SetName(stateName);
}

void MVideoDigGainState::SaveState(CBenchMainDocument*)
{
    if (CFrameGrabber* grabber = MVideoState::GetCurrentGrabber())
        shift = SInt32(grabber->GetControlValue(kDigitalGain));
}

void MVideoDigGainState::RestoreState(bool, CBenchMainDocument*)
{
    if (CFrameGrabber* grabber = MVideoState::GetCurrentGrabber())
        grabber->SetControlValue(kDigitalGain, shift);
}

CBetterString MVideoDigGainState::GetStateDescription() const
{
    CBetterString text = VideoStateText(kDigGainStateText);
    // ShiftFactorText turns the shift into a factor, so a shift of 2 puts x4 in place of %1.
    text.Replace(CBetterString("%1"), ShiftFactorText(shift));
    return text;
}

void MVideoDigGainState::PutTo(CStream& stream)
{
    MState::PutTo(stream);
    stream << shift;
    PutReservedBytes(stream);
}

void MVideoDigGainState::GetFrom(CStream& stream)
{
    MState::GetFrom(stream);
    stream >> shift;
    SkipReservedBytes(stream);
}

TCL_DEFINE_CLASS_INFO(MVideoDigGainState)
