#pragma once

#include "foundation/CChore.h"

// Shows the alert of a failure later, from the next idle pass (e.g. when opening a document failed while
// other work was under way), then cancels and deletes itself. The failure's message reference is kept from the
// start: the failures raised before the idle pass replace the last one.
class CErrorChore : public CChore {
public:
    CErrorChore(SInt32 error, SInt32 message);
    ~CErrorChore() override = default;

    void Perform(SInt32* maxSleep) override;

    SInt32 GetError() const { return error; }

private:
    SInt32 error;
    SInt32 message;
};
