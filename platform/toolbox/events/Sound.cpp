/*
 * Stands in for sound playback by keeping accounts only. A started sound goes on a shared list
 * whose length is the number of busy channels, with the handle's former state beside it;
 * initializing, idling and killing the kit empty that list and give the states back.
 * SHInitSoundHelper has to succeed first, because StartSound refuses until the kit is ready. The
 * SH calls add their results to one log, failures included.
 */
#include "toolbox/events/Sound.h"

#include "toolbox/base/BigEndianReader.h"

namespace {

constexpr short kDefaultChannelCount = 4;

struct Playing {
    Handle sound;
    HandleState formerState;
};

struct SoundHelper {
    bool ready = false;
    Boolean* attention = nullptr;
    size_t channelCount = 0;
    std::vector<Playing> playing;
    long lastReference = 0;
};

SoundHelper& Kit()
{
    static SoundHelper kit;
    return kit;
}

void Log(const char* operation, Handle sound, long argument, OSErr result)
{
    toolbox::SoundLog().push_back({ operation, sound, argument, result });
}

// An 'snd ' resource starts with its format, 1 or 2.
bool IsSoundResource(Handle sound)
{
    toolbox::BigEndianReader reader(*sound, size_t(GetHandleSize(sound)));
    UInt16 format = reader.Word();
    return reader.Ok() && (format == 1 || format == 2);
}

// Newest first, so a handle playing on several channels ends with the state it had before the first.
void ReclaimAll()
{
    std::vector<Playing>& playing = Kit().playing;
    for (auto channel = playing.rbegin(); channel != playing.rend(); ++channel)
        HSetState(channel->sound, channel->formerState);
    playing.clear();
}

OSErr StartSound(Handle sound, long* reference)
{
    SoundHelper& kit = Kit();
    if (!kit.ready)
        return notEnoughHardwareErr;
    if (!sound || !*sound)
        return nilHandleErr;
    if (!IsSoundResource(sound))
        return badFormat;
    // With the default of 4 channels a fifth sound gets 1 until SHIdle empties the list. The
    // handle was checked before this, so a bad sound reports its own error even when all channels
    // are busy.
    if (kit.playing.size() >= kit.channelCount)
        return 1;
    // The state is read before the two calls below change it; read later, it would make ReclaimAll
    // leave the handle locked.
    kit.playing.push_back({ sound, HGetState(sound) });
    HNoPurge(sound);
    HLock(sound);
    *reference = ++kit.lastReference;
    // Nothing is heard, so the sound is over at once.
    if (kit.attention)
        *kit.attention = true;
    return noErr;
}

} // namespace

OSErr SHInitSoundHelper(Boolean* attnFlag, short numChannels)
{
    OSErr result = numChannels < 0 ? OSErr(paramErr) : OSErr(noErr);
    if (result == noErr) {
        // A second initialization gives back the handles still held under the first one; a
        // negative count leaves the running kit untouched.
        ReclaimAll();
        SoundHelper& kit = Kit();
        kit.ready = true;
        kit.attention = attnFlag;
        kit.channelCount = size_t(numChannels == 0 ? kDefaultChannelCount : numChannels);
    }
    Log("SHInitSoundHelper", nullptr, numChannels, result);
    return result;
}

OSErr SHPlayByHandle(Handle sound, long* refNum)
{
    long reference = 0;
    OSErr result = StartSound(sound, &reference);
    // On failure the caller's variable keeps its old value, and the log shows reference 0.
    if (refNum && result == noErr)
        *refNum = reference;
    Log("SHPlayByHandle", sound, reference, result);
    return result;
}

void SHIdle()
{
    if (Kit().attention)
        *Kit().attention = false;
    ReclaimAll();
    Log("SHIdle", nullptr, 0, noErr);
}

void SHKillSoundHelper()
{
    // Has to come before the reset, which drops the list and with it the saved handle states.
    ReclaimAll();
    // Reference numbers start again at 1 after this, and sounds are refused until the next
    // SHInitSoundHelper.
    Kit() = SoundHelper();
    Log("SHKillSoundHelper", nullptr, 0, noErr);
}

namespace toolbox {

std::vector<SoundCall>& SoundLog()
{
    static std::vector<SoundCall> log;
    return log;
}

int SoundChannelsInUse()
{
    return int(Kit().playing.size());
}

} // namespace toolbox
