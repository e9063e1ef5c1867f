/*
 * Finds the grabber the saved states act on, pads their records with reserved words and builds
 * their descriptions from the plug-in's string list.
 */
#include "MDCamState.h"

#include "CDCamFrameGrabber.h"
#include "CDCamModule.h"
#include "foundation/CStream.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/cameras/GrabberSupport.h"

namespace {

enum : short { kStateTexts = 2, kReservedWords = 8 };

} // namespace

CFrameGrabber* MDCamState::GetCurrentGrabber(CBenchMainDocument*)
{
    return CurrentGrabberOfManager();
}

CDCamFrameGrabber* MDCamState::CurrentDCam(CBenchMainDocument* document)
{
    // A grabber of another kind gives null just as no grabber does, so one test covers both.
    return dynamic_cast<CDCamFrameGrabber*>(GetCurrentGrabber(document));
}

void MDCamState::PutReserved(CStream& stream)
{
    for (short n = 0; n < kReservedWords; ++n)
        stream << SInt32(0);
}

void MDCamState::SkipReserved(CStream& stream)
{
    // Reads as many words as PutReserved writes and drops their values, which leaves the stream at
    // whatever follows.
    SInt32 reserved = 0;
    for (short n = 0; n < kReservedWords; ++n)
        stream >> reserved;
}

CBetterString MDCamState::StateText(short item)
{
    CPlugLoader own(gModule);
    CBetterString text;
    text.LoadIndString(short(gRB + kStateTexts), item);
    return text;
}

CBetterString MDCamState::Describe(short item, const CBetterString& value)
{
    CBetterString text = StateText(item);
    text.Replace(CBetterString("%1"), value);
    return text;
}
