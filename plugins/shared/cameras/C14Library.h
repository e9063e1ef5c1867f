#pragma once

// The C14 camera library's entries as the C14 grabber calls them, each a stub that finds its entry in the
// library on its first call (MCallCFM).

#include "cameras/C14Camera.h"

// The name of the library the stubs load ("C14 Library", "DC500 Library"): each plug-in that calls them defines it.
extern const char* const gC14LibraryName;

std::int32_t meAcquisition(meImageParams* params);
std::int32_t meIsFastAcquisitionReady(std::uint8_t goOn);
std::int32_t meInit();
void meClose();
std::int32_t meGetInfo(meInfo* info);
// The stub hands the procedure to the library in a transition vector of its own.
std::int32_t meGetBlackRef(meProgressProc progress, std::int32_t time, unsigned long refcon);
std::int32_t meStartFastAcquisition(meImageParams* params);
std::int32_t meAbortAcquisition();
std::int32_t meEnableEqualizer(std::uint8_t on);
