#pragma once

// The status line of a running or finished acquisition: the frames captured and the time to the next capture,
// from the module's texts (list gRB + 7).

#include "foundation/CBetterString.h"

CBetterString AcquisitionStatusText(bool running, long frames, long long millisecondsToNext);
