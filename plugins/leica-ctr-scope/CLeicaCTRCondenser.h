#pragma once

// A two-position part of the condenser of a Leica CTR stand (unit 81 or 98), offered to the filter manager as a
// shutter: 1 is open, anything else closed. A part whose probe answers 2 is not fitted.

#include "CLeicaCTRShutter.h"

class CLeicaCTRCondenser : public CLeicaCTRShutter {
public:
    CLeicaCTRCondenser(long unitBase, const CBetterString& name);

    bool CheckComms() override;

protected:
    CBetterString StateCommand(bool open) const override;
    SInt32 StateQuery() const override;
    bool OpenInReply(const CBetterString& result) const override;
    bool AnswersEveryState() const override { return true; }
    UInt32 PollInterval() const override { return 120; }
};
