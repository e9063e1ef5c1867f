/*
 * Saves the scan-mode index of the current DC300 grabber with a readable description, and sets
 * that mode again on restore. Neither step does anything unless the current grabber is a DC300.
 * PutTo and GetFrom must keep the same order: base class, index, description, eight reserved
 * words.
 */
#include "MLeicaDC300ScanState.h"

#include "CLeicaDC300FrameGrabber.h"
#include "CLeicaDCCamera.h"
#include "foundation/CStream.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/cameras/MC14ResState.h"

namespace {

enum : short { kStateTexts = 2, kReservedWords = 8 };

CLeicaDC300FrameGrabber* CurrentDC300()
{
    return dynamic_cast<CLeicaDC300FrameGrabber*>(MC14ResState::GetCurrentGrabber());
}

} // namespace

MLeicaDC300ScanState::MLeicaDC300ScanState(const CBetterString& stateName)
{
    SetName(stateName);
}

void MLeicaDC300ScanState::SaveState(CBenchMainDocument*)
{
    CLeicaDC300FrameGrabber* grabber = CurrentDC300();
    if (!grabber)
        return;
    scanModeIndex = SInt32(grabber->GetScanModeIndex());
    CPlugLoader own(gLeicaDCCamera);
    // Composed at saving time, so it can be shown later without the camera: a state named Binned
    // may read "Binned: Grey 12-bit, 4 x 4 binning".
    description.LoadIndString(short(gRB + kStateTexts), 1);
    description.Replace(CBetterString("%1"), name);
    description.Replace(CBetterString("%2"), grabber->GetScanModeDescription(scanModeIndex));
}

void MLeicaDC300ScanState::RestoreState(bool, CBenchMainDocument*)
{
    if (CLeicaDC300FrameGrabber* grabber = CurrentDC300())
        grabber->SetScanMode(scanModeIndex);
}

CBetterString MLeicaDC300ScanState::GetStateDescription() const
{
    return description;
}

void MLeicaDC300ScanState::PutTo(CStream& stream)
{
    MState::PutTo(stream);
    stream << scanModeIndex;
    description.PutPsz(stream);
    for (short n = 0; n < kReservedWords; ++n)
        stream << SInt32(0);
}

void MLeicaDC300ScanState::GetFrom(CStream& stream)
{
    MState::GetFrom(stream);
    stream >> scanModeIndex;
    description.GetPsz(stream);
    SInt32 reserved = 0;
    // Read and dropped, so that the stream stands just past this state.
    for (short n = 0; n < kReservedWords; ++n)
        stream >> reserved;
}

TCL_DEFINE_CLASS_INFO(MLeicaDC300ScanState)
