/*
 * Keeps an AxioCam's resolution choice as a state that can be saved, restored, described and
 * streamed. SaveState reads the control value from the manager's current grabber and copies the
 * size and scan mode that go with it, so a description needs no camera later. RestoreState sends
 * just the control value back. Both do nothing when the current grabber is of another kind.
 */
#include "MAxiocamResState.h"

#include "CAxiocamCamera.h"
#include "CAxiocamFrameGrabber.h"
#include "foundation/CStream.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/cameras/GrabberSupport.h"

namespace {

enum : short { kReservedWords = 8 };
enum : long { kResolutionControl = 23 };
// STR# gRB + 4 item 1: the description.
enum : short { kStateTexts = 4, kDescription = 1 };

CAxiocamFrameGrabber* CurrentAxiocam()
{
    return dynamic_cast<CAxiocamFrameGrabber*>(CurrentGrabberOfManager());
}

} // namespace

MAxiocamResState::MAxiocamResState(const CBetterString& stateName)
{
    SetName(stateName);
}

void MAxiocamResState::SaveState(CBenchMainDocument*)
{
    CAxiocamFrameGrabber* grabber = CurrentAxiocam();
    if (!grabber)
        return;
    value = grabber->GetControlValue(kResolutionControl);
    // The control counts resolutions from 1 and the grabber's table from 0: control value 2 asks
    // for entry 1.
    const TAxioResolution r = grabber->GetResolutionInfo(long(value) - 1);
    width = SInt32(r.width);
    height = SInt32(r.height);
    scanMode = SInt32(r.scanMode);
}

void MAxiocamResState::RestoreState(bool, CBenchMainDocument*)
{
    if (CAxiocamFrameGrabber* grabber = CurrentAxiocam())
        grabber->SetControlValue(kResolutionControl, value);
}

CBetterString MAxiocamResState::GetStateDescription() const
{
    CPlugLoader own(gAxiocamCamera);
    CBetterString text;
    text.LoadIndString(short(gRB + kStateTexts), kDescription);
    text.Replace(CBetterString("%1"), name);
    text += CAxiocamFrameGrabber::ScanModeText(scanMode);
    CBetterString size = CBetterString(long(width));
    size += " x ";
    size += long(height);
    text.Replace(CBetterString("%2"), size);
    return text;
}

void MAxiocamResState::PutTo(CStream& stream)
{
    MState::PutTo(stream);
    stream << value << width << height;
    for (short n = 0; n < kReservedWords; ++n)
        stream << SInt32(0);
}

void MAxiocamResState::GetFrom(CStream& stream)
{
    MState::GetFrom(stream);
    stream >> value >> width >> height;
    // The reserved words are read and dropped, so that the stream stands behind this state
    // afterwards.
    SInt32 reserved = 0;
    for (short n = 0; n < kReservedWords; ++n)
        stream >> reserved;
    // Clears what an earlier SaveState may have left in this object.
    scanMode = 0;
}

TCL_DEFINE_CLASS_INFO(MAxiocamResState)
