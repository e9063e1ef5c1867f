#pragma once

// The SoundHelper kit over a silent Sound Manager: sounds are checked, take a channel and count as
// finished at once (the attention flag is set as the completion routine would); their channels come free
// at the next SHIdle. Every call is recorded in toolbox::SoundLog() for tests.

#include "toolbox/base/MacErrors.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/base/MacTypes.h"
#include "toolbox/storage/MacMemory.h"

#include <string>
#include <vector>

// numChannels 0 means 4; the kit sets *attnFlag when a finished sound wants an SHIdle call.
OSErr SHInitSoundHelper(Boolean* attnFlag, short numChannels);
// 0 when the sound started, 1 when every channel is busy (nothing plays), or an error. The handle is
// locked and unpurgeable while it plays, and gets its former state back when its channel is reclaimed.
OSErr SHPlayByHandle(Handle sound, long* refNum);
void SHIdle();
void SHKillSoundHelper();

namespace toolbox {

struct SoundCall {
    std::string operation; // "SHInitSoundHelper", "SHPlayByHandle", "SHIdle" or "SHKillSoundHelper"
    Handle sound = nullptr; // the handle played
    long argument = 0; // the channel count asked for, or the reference number of a sound started
    OSErr result = noErr;
};

// The calls made so far, oldest first; tests may clear it.
std::vector<SoundCall>& SoundLog();
// How many sounds hold a channel now.
int SoundChannelsInUse();

} // namespace toolbox
