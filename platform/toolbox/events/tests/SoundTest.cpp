/*
 * Starts short sounds through the sound helper kit and checks the channels in use, the call log,
 * the attention flag and the state of the sound handles. Channels stay taken after a sound is
 * started until SHIdle or SHKillSoundHelper releases them, so the tests can count them without
 * waiting for playback. The fixture starts the kit before each test, then stops it and disposes of
 * the handles afterwards.
 */
#include "toolbox/events/Sound.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The start of a format 1 'snd ' resource: format, one data type (sampled sound) and its options.
Handle NewSound()
{
    const UInt8 bytes[] = { 0, 1, 0, 1, 0, 5, 0, 0, 0, 0x80 };
    Handle sound = NewHandle(sizeof bytes);
    std::memcpy(*sound, bytes, sizeof bytes);
    return sound;
}

class Sound : public testing::Test {
protected:
    void SetUp() override
    {
        // Asking for 0 channels still gives four, as the first test shows. The log is cleared
        // after this call, so a test's own first call is entry 0.
        ASSERT_EQ(SHInitSoundHelper(&attention, 0), noErr);
        toolbox::SoundLog().clear();
    }
    void TearDown() override
    {
        // The kit goes first: stopping it gives back the handles still on a channel, so they must
        // still exist then.
        SHKillSoundHelper();
        for (Handle sound : sounds)
            DisposeHandle(sound);
    }
    Handle Add(Handle sound)
    {
        // Registered at once, so that TearDown disposes of the handle even when a failed ASSERT
        // leaves the test early.
        sounds.push_back(sound);
        return sound;
    }
    Boolean attention = false;
    std::vector<Handle> sounds;
};

TEST_F(Sound, AFifthSoundFindsEveryChannelBusyUntilIdleReclaimsThem)
{
    Handle sound = Add(NewSound());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(SHPlayByHandle(sound, nullptr), noErr) << i;
    // The refusal is the positive value 1, not a negative error code.
    EXPECT_EQ(SHPlayByHandle(sound, nullptr), 1);
    EXPECT_EQ(toolbox::SoundChannelsInUse(), 4);
    EXPECT_TRUE(attention) << "finished sounds ask for an idle call";

    SHIdle();
    EXPECT_FALSE(attention);
    EXPECT_EQ(toolbox::SoundChannelsInUse(), 0);
    long reference = 0;
    EXPECT_EQ(SHPlayByHandle(sound, &reference), noErr);
    // Four sounds started, the fifth was refused and not counted, so this one gets 5.
    EXPECT_EQ(reference, 5) << "references count the sounds started";

    const std::vector<toolbox::SoundCall>& log = toolbox::SoundLog();
    // Four plays, the refused play, the idle call and the last play make seven entries; the
    // refused one is at index 4.
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[4].operation, "SHPlayByHandle");
    EXPECT_EQ(log[4].sound, sound);
    EXPECT_EQ(log[4].result, 1);
    EXPECT_EQ(log[5].operation, "SHIdle");
}

TEST_F(Sound, APlayingHandleIsLockedAndGetsItsStateBack)
{
    Handle sound = Add(NewSound());
    HPurge(sound);
    HandleState before = HGetState(sound);
    ASSERT_EQ(SHPlayByHandle(sound, nullptr), noErr);
    // The handle is already locked here. A state saved at this start and restored last would leave
    // it locked, which the final comparison would catch.
    ASSERT_EQ(SHPlayByHandle(sound, nullptr), noErr) << "the same sound on a second channel";
    EXPECT_EQ(HGetState(sound) & (kHandleLockedMask | kHandlePurgeableMask), kHandleLockedMask);
    SHIdle();
    EXPECT_EQ(HGetState(sound), before);
}

TEST_F(Sound, BadSoundsAndAMissingKitAreRefused)
{
    const UInt8 notSound[] = { 0, 7, 1, 2 };
    Handle garbage = Add(NewHandle(sizeof notSound));
    std::memcpy(*garbage, notSound, sizeof notSound);
    Handle empty = Add(NewHandle(0));
    Handle purged = Add(NewSound());
    // The handle itself stays non-null but its block is gone, which is refused differently from an
    // existing block of zero bytes.
    EmptyHandle(purged);
    struct Case {
        const char* what;
        Handle sound;
        OSErr expected;
    } cases[] = {
        { "null", nullptr, nilHandleErr },
        { "purged", purged, nilHandleErr },
        { "not a sound", garbage, badFormat },
        { "empty", empty, badFormat },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SHPlayByHandle(c.sound, nullptr), c.expected) << c.what;
    EXPECT_EQ(toolbox::SoundChannelsInUse(), 0);
    EXPECT_FALSE(attention);

    Handle sound = Add(NewSound());
    ASSERT_EQ(SHPlayByHandle(sound, nullptr), noErr);
    SHKillSoundHelper();
    EXPECT_EQ(toolbox::SoundChannelsInUse(), 0);
    EXPECT_EQ(HGetState(sound) & kHandleLockedMask, 0) << "killing the kit gives the handle back";
    EXPECT_EQ(SHPlayByHandle(sound, nullptr), notEnoughHardwareErr);
    EXPECT_EQ(SHInitSoundHelper(&attention, -1), paramErr);
}

} // namespace
