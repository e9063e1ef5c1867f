/*
 * Copies a single grabber control into a 16-bit member, writes it back on request and streams it
 * behind the base state's data. Saving and restoring each look up the current grabber anew, so a
 * state holds no pointer to the grabber it was taken from. The description is built from resource
 * strings and depends on the stored mode alone.
 */
#include "MOrcaERLightLevState.h"

#include "CSnapperCamera.h"
#include "CSnapperDIG16FrameGrabber.h"
#include "MVideoState.h"
#include "VideoStateStreams.h"

#include "foundation/CStream.h"
#include "plugin-host/CPlugLoader.h"

namespace {

enum : long { kLightControl = 23 };
enum : short { kStateTexts = 13, kDescription = 2, kHighLight = 3, kLowLight = 4 };

CSnapperDIG16FrameGrabber* CurrentDIG16()
{
    return dynamic_cast<CSnapperDIG16FrameGrabber*>(MVideoState::GetCurrentGrabber());
}

CBetterString StateText(short item)
{
    // The loader stays in scope for the whole lookup, so gRB and the string list are both read
    // while it is alive.
    CPlugLoader loader(gSnapperCamera);
    CBetterString text;
    text.LoadIndString(short(gRB + kStateTexts), item);
    return text;
}

} // namespace

MOrcaERLightLevState::MOrcaERLightLevState(const CBetterString& stateName)
{
    SetName(stateName);
}

void MOrcaERLightLevState::SaveState(CBenchMainDocument*)
{
    // With no grabber, or one of another type, the cast gives null and lightMode keeps its earlier
    // value, which is 0 in a new state.
    if (CSnapperDIG16FrameGrabber* grabber = CurrentDIG16())
        lightMode = SInt16(long(grabber->GetControlValue(kLightControl)));
}

void MOrcaERLightLevState::RestoreState(bool, CBenchMainDocument*)
{
    if (CSnapperDIG16FrameGrabber* grabber = CurrentDIG16())
        grabber->SetControlValue(kLightControl, lightMode);
}

CBetterString MOrcaERLightLevState::GetStateDescription() const
{
    CBetterString text = StateText(kDescription);
    // Any value but 1 and 2 is shown as "0", whatever it is: a stored 5 reads the same as the
    // initial 0.
    const CBetterString mode = lightMode == 1 ? StateText(kLowLight)
        : lightMode == 2                      ? StateText(kHighLight)
                                              : CBetterString("0");
    text.Replace(CBetterString("%1"), mode);
    return text;
}

void MOrcaERLightLevState::PutTo(CStream& stream)
{
    // GetFrom reads in exactly this order; a change on one side alone would shift everything read
    // afterwards.
    MState::PutTo(stream);
    stream << lightMode;
    PutReservedBytes(stream);
}

void MOrcaERLightLevState::GetFrom(CStream& stream)
{
    MState::GetFrom(stream);
    stream >> lightMode;
    SkipReservedBytes(stream);
}

TCL_DEFINE_CLASS_INFO(MOrcaERLightLevState)
