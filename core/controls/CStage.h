#pragma once

#include "toolbox/base/MacTypes.h"

class CStagedProcess;

// One stage of a staged process: its share of the whole (start and end in per cent), how far it has come in
// per cent of its own share, and the nested process that drives that progress, if any (not owned).
struct CStage {
    SInt32 start = 0;
    SInt32 end = 0;
    SInt32 progress = 0;
    CStagedProcess* subStage = nullptr;
};
