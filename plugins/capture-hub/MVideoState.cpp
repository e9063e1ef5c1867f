/*
 * Saves one control's value from the current grabber, sets it again and describes it. The
 * controlID picks the control in both directions, and GetFrom replaces it along with the value and
 * the format. Without a capture hub or a grabber, saving and restoring do nothing.
 */
#include "MVideoState.h"

#include "VideoStateStreams.h"
#include "foundation/CStream.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CFrameGrabber.h"
#include "plugin-host/CPlugIn.h"

#include <cstdio>

namespace {

enum : short { kStateTexts = 165, kControlStateText = 2 };

} // namespace

MVideoState::MVideoState(long id, const CBetterString& stateName, const CBetterString& descriptionFormat)
    : controlID(SInt32(id))
    , format(descriptionFormat)
{
    SetName(stateName);
}

CFrameGrabber* MVideoState::GetCurrentGrabber()
{
    CPlugIn* hub = ApplicationPlugIn(kCaptureHubSignature);
    // Starts as null, so a message the hub leaves unanswered yields no grabber.
    CFrameGrabber* grabber = nullptr;
    if (hub)
        hub->CallPlugIn(kCaptureMsgGetCurrentGrabber, &grabber);
    return grabber;
}

void MVideoState::SaveState(CBenchMainDocument*)
{
    if (CFrameGrabber* grabber = GetCurrentGrabber())
        value = grabber->GetControlValue(controlID);
}

void MVideoState::RestoreState(bool, CBenchMainDocument*)
{
    if (CFrameGrabber* grabber = GetCurrentGrabber())
        grabber->SetControlValue(controlID, value);
}

CBetterString MVideoState::GetStateDescription() const
{
    CBetterString text;
    text.LoadIndString(kStateTexts, kControlStateText);
    text.Replace(CBetterString("%1"), name);
    // A copy takes the number, since format must keep its %1 for the next description; 12.5 in
    // %1ms becomes 12.5ms.
    CBetterString formatted = format;
    char number[64];
    std::snprintf(number, sizeof number, "%g", value);
    formatted.Replace(CBetterString("%1"), CBetterString(number));
    text.Replace(CBetterString("%2"), formatted);
    return text;
}

void MVideoState::PutTo(CStream& stream)
{
    MState::PutTo(stream);
    stream << controlID << value;
    format.PutPsz(stream);
    PutReservedBytes(stream);
}

void MVideoState::GetFrom(CStream& stream)
{
    MState::GetFrom(stream);
    // Must read in the order PutTo writes: controlID, value, then the format.
    stream >> controlID >> value;
    format.GetPsz(stream);
    SkipReservedBytes(stream);
}

TCL_DEFINE_CLASS_INFO(MVideoState)
