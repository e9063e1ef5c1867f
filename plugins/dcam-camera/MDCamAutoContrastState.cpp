/*
 * Carries the automatic contrast flag between the current DCAM grabber and a saved state. Saving
 * and restoring use the same control id, so a restore has the same effects as a change by the
 * user, broadcasts included. If CurrentDCam gives no grabber, SaveState keeps the earlier value
 * and RestoreState does nothing.
 */
#include "MDCamAutoContrastState.h"

#include "CDCamFrameGrabber.h"
#include "foundation/CStream.h"

namespace {

enum : short { kDescription = 10 };

} // namespace

MDCamAutoContrastState::MDCamAutoContrastState(const CBetterString& stateName)
{
    SetName(stateName);
}

void MDCamAutoContrastState::SaveState(CBenchMainDocument* document)
{
    if (CDCamFrameGrabber* grabber = CurrentDCam(document))
        autoContrast = grabber->GetControlValue(kDCamAutoContrastControl) != 0 ? 1 : 0;
}

void MDCamAutoContrastState::RestoreState(bool, CBenchMainDocument* document)
{
    if (CDCamFrameGrabber* grabber = CurrentDCam(document))
        grabber->SetControlValue(kDCamAutoContrastControl, autoContrast ? 1.0 : 0.0);
}

CBetterString MDCamAutoContrastState::GetStateDescription() const
{
    return Describe(kDescription, CBetterString(autoContrast ? "on" : "off"));
}

void MDCamAutoContrastState::PutTo(CStream& stream)
{
    MState::PutTo(stream);
    stream << SInt16(autoContrast ? 1 : 0);
    PutReserved(stream);
}

void MDCamAutoContrastState::GetFrom(CStream& stream)
{
    // Must read in the order PutTo writes, reserved words included, or whatever follows in the
    // stream is misread.
    MState::GetFrom(stream);
    SInt16 on = 0;
    stream >> on;
    autoContrast = on != 0 ? 1 : 0;
    SkipReserved(stream);
}

TCL_DEFINE_CLASS_INFO(MDCamAutoContrastState)
