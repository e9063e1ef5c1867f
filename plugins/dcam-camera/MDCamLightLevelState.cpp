/*
 * Copies the value of one control, picked by controlId, from the current DCAM grabber into a state
 * and back. A state made by the default constructor has the id -1 until GetFrom reads another, and
 * with -1 neither saving nor restoring does anything.
 */
#include "MDCamLightLevelState.h"

#include "CDCamFrameGrabber.h"
#include "foundation/CStream.h"

namespace {

// STR# gRB + 2: the description, and the two levels' words.
enum : short { kDescription = 2, kLevelTwoWord = 3, kLevelOneWord = 4 };

} // namespace

MDCamLightLevelState::MDCamLightLevelState(const CBetterString& stateName, short control)
    : controlId(control)
{
    SetName(stateName);
}

void MDCamLightLevelState::SaveState(CBenchMainDocument* document)
{
    CDCamFrameGrabber* grabber = CurrentDCam(document);
    if (grabber && controlId != -1)
        lightLevel = SInt16(long(grabber->GetControlValue(controlId)));
}

void MDCamLightLevelState::RestoreState(bool, CBenchMainDocument* document)
{
    CDCamFrameGrabber* grabber = CurrentDCam(document);
    if (grabber && controlId != -1)
        grabber->SetControlValue(controlId, lightLevel);
}

CBetterString MDCamLightLevelState::GetStateDescription() const
{
    // The words are stored in the opposite order to the levels: level 1 takes item 4 and level 2
    // item 3. Other levels show as "0".
    const CBetterString level = lightLevel == 1 ? StateText(kLevelOneWord)
        : lightLevel == 2                       ? StateText(kLevelTwoWord)
                                                : CBetterString("0");
    return Describe(kDescription, level);
}

void MDCamLightLevelState::PutTo(CStream& stream)
{
    MState::PutTo(stream);
    stream << lightLevel << controlId;
    PutReserved(stream);
}

void MDCamLightLevelState::GetFrom(CStream& stream)
{
    MState::GetFrom(stream);
    // Same order as PutTo: level, then control id.
    stream >> lightLevel >> controlId;
    SkipReserved(stream);
}

TCL_DEFINE_CLASS_INFO(MDCamLightLevelState)
