#pragma once

// What the DCAM grabber's saved states share: the grabber they act on (the acquisition manager's current grabber
// when it is a DCAM grabber), the eight reserved words after their fields and their descriptions' texts.

#include "plugin-host/MState.h"

class CDCamFrameGrabber;
class CFrameGrabber;

class MDCamState : public MState {
public:
    // The acquisition manager's current grabber; null without the manager or a current grabber.
    static CFrameGrabber* GetCurrentGrabber(CBenchMainDocument* document);

protected:
    // The current grabber when it is a DCAM grabber, else null.
    static CDCamFrameGrabber* CurrentDCam(CBenchMainDocument* document);
    static void PutReserved(CStream& stream);
    static void SkipReserved(CStream& stream);
    // STR# gRB + 2 item, with "%1" replaced by the value.
    static CBetterString Describe(short item, const CBetterString& value);
    static CBetterString StateText(short item);
};
