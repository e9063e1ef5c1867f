#pragma once

// One position byte to a DG-4: always after the prefix 0xEE, answered by its exact echo and a carriage return;
// an echo of the prefix is a bad reply.

#include "CSutterCommand.h"

class CSutterDG4Command : public CSutterCommand {
public:
    CSutterDG4Command();

protected:
    bool Accepted(UInt8 answer, UInt8 b) const override { return answer == b; }
    bool Prefixed() const override { return true; }
};
