/*
 * Saves and restores the camera's binning as two numbers held by the current grabber's controls.
 * The grabber is looked up anew for each save and restore; without one, neither changes anything.
 * In a stream the two numbers stand between the base state's record and the reserved bytes.
 */
#include "MVideoBinState.h"

#include "MVideoState.h"
#include "VideoStateStreams.h"
#include "VideoStateTexts.h"
#include "foundation/CStream.h"
#include "plugin-host/CFrameGrabber.h"

namespace {

enum : long { kBinning = 17, kBinningX = 18, kBinningY = 19 };
enum : short { kBinStateText = 8 };

} // namespace

MVideoBinState::MVideoBinState(const CBetterString& stateName)
{
    SetName(stateName);
}

void MVideoBinState::SaveState(CBenchMainDocument*)
{
    CFrameGrabber* grabber = MVideoState::GetCurrentGrabber();
    if (!grabber)
        return;
    first = second = grabber->GetControlValue(kBinning);
    if (first == 0) {
        first = grabber->GetControlValue(kBinningX);
        second = grabber->GetControlValue(kBinningY);
    }
}

void MVideoBinState::RestoreState(bool, CBenchMainDocument*)
{
    if (CFrameGrabber* grabber = MVideoState::GetCurrentGrabber()) {
        // Which of the controls the camera uses is not stored, so all three are set. For a saved 2
        // and 4, control 17 gets 2 first, and the separate x and y values follow.
        grabber->SetControlValue(kBinning, first);
        grabber->SetControlValue(kBinningX, first);
        grabber->SetControlValue(kBinningY, second);
    }
}

CBetterString MVideoBinState::GetStateDescription() const
{
    CBetterString text = VideoStateText(kBinStateText);
    text.Replace(CBetterString("%1"), CBetterString(long(first)));
    text.Replace(CBetterString("%2"), CBetterString(long(second)));
    return text;
}

void MVideoBinState::PutTo(CStream& stream)
{
    MState::PutTo(stream);
    stream << first << second;
    PutReservedBytes(stream);
}

void MVideoBinState::GetFrom(CStream& stream)
{
    MState::GetFrom(stream);
    stream >> first >> second;
    SkipReservedBytes(stream);
}

TCL_DEFINE_CLASS_INFO(MVideoBinState)
