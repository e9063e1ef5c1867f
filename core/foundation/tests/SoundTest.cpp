#include "ScratchResourceFile.h"
#include "foundation/CException.h"
#include "foundation/QXSound.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/events/Sound.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A format-2 'snd ': one buffer command and an empty sampled-sound header.
const std::string kSoundBytes
    = std::string("\x00\x02\x00\x00\x00\x01\x80\x51\x00\x00\x00\x00\x00\x0E", 14) + std::string(22, '\0');

constexpr short kChime = 132;
constexpr short kMissing = 9999;

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gSoundOn = true;
        gAttnFlag = false;
        InitQXSound();
        toolbox::SoundLog().clear();
    }
    void TearDown() override
    {
        KillQXSound();
        gSoundOn = true;
    }

    size_t CallsOf(const std::string& operation) const
    {
        size_t count = 0;
        for (const toolbox::SoundCall& call : toolbox::SoundLog())
            count += call.operation == operation;
        return count;
    }

    ScratchResourceFile sounds { "sounds", { { 'snd ', kChime, kSoundBytes } } };
};

TEST_F(SoundTest, TheKitStartsWithFourChannels)
{
    KillQXSound();
    toolbox::SoundLog().clear();
    InitQXSound();
    ASSERT_EQ(toolbox::SoundLog().size(), 1u);
    EXPECT_EQ(toolbox::SoundLog()[0].operation, "SHInitSoundHelper");
    EXPECT_EQ(toolbox::SoundLog()[0].argument, 4);
}

TEST_F(SoundTest, AFifthSoundFindsNoFreeChannelUntilIdleTime)
{
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(PlaySoundRes(kChime), noErr) << n;
    EXPECT_EQ(PlaySoundRes(kChime), 1);
    EXPECT_EQ(toolbox::SoundChannelsInUse(), 4);

    // The resource stays loaded and locked while it plays; idle time gives the
    // channels and its state back.
    Handle chime = GetResource('snd ', kChime);
    ASSERT_NE(chime, nullptr);
    EXPECT_TRUE(HGetState(chime) & 0x80);
    EXPECT_TRUE(gAttnFlag);
    IdleQXSound();
    EXPECT_FALSE(gAttnFlag);
    EXPECT_EQ(CallsOf("SHIdle"), 1u);
    EXPECT_EQ(toolbox::SoundChannelsInUse(), 0);
    EXPECT_FALSE(HGetState(chime) & 0x80);
    EXPECT_EQ(PlaySoundRes(kChime), noErr);
}

TEST_F(SoundTest, IdleTimeWithoutTheAttentionFlagCallsNothing)
{
    IdleQXSound();
    EXPECT_TRUE(toolbox::SoundLog().empty());
}

TEST_F(SoundTest, AMissingResourceIsReportedWhetherOrNotSoundIsOn)
{
    for (Boolean on : { true, false }) {
        gSoundOn = on;
        EXPECT_EQ(PlaySoundRes(kMissing), resNotFound) << int(on);
    }
    EXPECT_EQ(CallsOf("SHPlayByHandle"), 0u);
}

TEST_F(SoundTest, WithSoundOffNothingPlaysAndNothingFails)
{
    gSoundOn = false;
    EXPECT_EQ(PlaySoundRes(kChime), noErr);
    EXPECT_EQ(PlaySound(nullptr, nullptr), noErr);
    EXPECT_EQ(CallsOf("SHPlayByHandle"), 0u);
    EXPECT_EQ(toolbox::SoundChannelsInUse(), 0);
}

TEST_F(SoundTest, PlayingAHandle)
{
    try {
        PlaySound(nullptr, nullptr);
        ADD_FAILURE() << "a null sound did not fail";
    } catch (const CException& e) {
        EXPECT_EQ(e.error, memFullErr);
    }
    Handle sound = NewHandle(Size(kSoundBytes.size()));
    kSoundBytes.copy(*sound, kSoundBytes.size());
    EXPECT_EQ(PlaySound(sound, nullptr), noErr);
    ASSERT_EQ(CallsOf("SHPlayByHandle"), 1u);
    EXPECT_EQ(toolbox::SoundLog().back().sound, sound);
    // The kit's own answers come back unchanged: not a sound resource.
    Handle garbage = NewHandle(4);
    EXPECT_NE(PlaySound(garbage, nullptr), noErr);
    KillQXSound();
    DisposeHandle(sound);
    DisposeHandle(garbage);
}

} // namespace
