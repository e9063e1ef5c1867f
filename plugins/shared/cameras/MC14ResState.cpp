/*
 * Carries a scan mode between the current C14 grabber and a saved state. Saving and restoring both
 * ask OwnGrabber first and do nothing when it gives null, so scanMode then keeps its earlier
 * value. PutTo and GetFrom must stay mirror images: base state, scan mode, then the reserved
 * words.
 */
#include "shared/cameras/MC14ResState.h"

#include "foundation/CStream.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/cameras/CC14BaseFrameGrabber.h"
#include "shared/cameras/GrabberSupport.h"

namespace {

enum : short { kReservedWords = 8 };

} // namespace

MC14ResState::MC14ResState(const CBetterString& stateName)
{
    SetName(stateName);
}

CFrameGrabber* MC14ResState::GetCurrentGrabber()
{
    return CurrentGrabberOfManager();
}

void MC14ResState::SaveState(CBenchMainDocument*)
{
    if (CC14BaseFrameGrabber* grabber = OwnGrabber(GetCurrentGrabber()))
        scanMode = grabber->GetScanMode();
}

void MC14ResState::RestoreState(bool, CBenchMainDocument*)
{
    if (CC14BaseFrameGrabber* grabber = OwnGrabber(GetCurrentGrabber()))
        grabber->SetScanMode(meScanMode(scanMode));
}

CBetterString MC14ResState::GetStateDescription() const
{
    CPlugLoader own(Module());
    CBetterString text;
    text.LoadIndString(DescriptionList(), 1);
    CBetterString modeName;
    // Names are numbered from 1, so a mode of 0 or less leaves %2 replaced by nothing.
    if (scanMode > 0)
        modeName.LoadIndString(kC14ScanModeNames, short(scanMode));
    text.Replace(CBetterString("%1"), name);
    text.Replace(CBetterString("%2"), modeName);
    return text;
}

void MC14ResState::PutTo(CStream& stream)
{
    MState::PutTo(stream);
    stream << scanMode;
    for (short n = 0; n < kReservedWords; ++n)
        stream << SInt32(0);
}

void MC14ResState::GetFrom(CStream& stream)
{
    MState::GetFrom(stream);
    stream >> scanMode;
    // Read and dropped, so that the stream stands just past this state for whatever follows.
    SInt32 reserved = 0;
    for (short n = 0; n < kReservedWords; ++n)
        stream >> reserved;
}
