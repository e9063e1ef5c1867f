#pragma once

// The movie writer's choices: the preference record 'MOOV' gRB, 436 bytes kept in the machine's own byte order as
// the record lies in memory, read when a writer is made and stored by the options dialog's OK.

#include "quicktime/ImageCompression.h"
#include "toolbox/storage/MacMemory.h"

#pragma pack(push, 2)
struct tQTMFilter_PrefsRec {
    UInt32 reserved;
    SInt16 depth; // QuickTime depth of the compressed frames; 34, 36, 40 grey
    UInt32 component;
    UInt32 type;
    UInt32 quality;
    double duration; // seconds a frame; 0: from the time stamps
    double factor; // speed factor on durations from the time stamps
    UInt8 textTrack;
    UInt8 unused[401];
};
#pragma pack(pop)
static_assert(sizeof(tQTMFilter_PrefsRec) == 436);
typedef tQTMFilter_PrefsRec** tQTMFilter_PrefsHdl;

constexpr ResType kMoviePrefsType = 'MOOV';

// The stored record when it has exactly 436 bytes, else the defaults; null without memory. The caller owns it.
tQTMFilter_PrefsHdl GetMoviePrefs();
// Stores the record (which stays the caller's); a write error fails.
void SaveMoviePrefs(tQTMFilter_PrefsHdl prefs);
