#include "foundation/QXSound.h"

#include "foundation/Failure.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/events/Sound.h"
#include "toolbox/storage/Resources.h"

Boolean gAttnFlag = false;
Boolean gSoundOn = true;

namespace {

constexpr short kSoundChannels = 4;

} // namespace

void InitQXSound()
{
    SHInitSoundHelper(&gAttnFlag, kSoundChannels);
}

void IdleQXSound()
{
    if (gAttnFlag)
        SHIdle();
}

void KillQXSound()
{
    SHKillSoundHelper();
}

OSErr PlaySoundRes(short id)
{
    Handle sound = GetResource('snd ', id);
    if (!sound)
        return resNotFound;
    if (!gSoundOn)
        return noErr;
    return SHPlayByHandle(sound, nullptr);
}

OSErr PlaySound(Handle sound, void* /*callback*/)
{
    if (!gSoundOn)
        return noErr;
    FailIfNull(sound);
    return SHPlayByHandle(sound, nullptr);
}
