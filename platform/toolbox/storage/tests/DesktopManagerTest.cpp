/*
 * Checks how the volume and desktop database calls answer for the single volume they know.
 * Parameter blocks are zeroed, given a volume reference or index, and passed to the call; the
 * tests then look at the result code and the fields filled in. Reference 12 stands for a volume
 * that doesn't exist.
 */
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/DesktopManager.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(DesktopManagerTest, TheVolumeAnswersWithoutADesktopDatabase)
{
    // The volume's own number, 0 and -1 must all reach the same volume.
    for (FSVolumeRefNum volume : { FSVolumeRefNum(kFSVolumeRefNum), FSVolumeRefNum(0), FSVolumeRefNum(-1) }) {
        GetVolParmsInfoBuffer parameters {};
        HParamBlockRec block {};
        block.ioParam.ioVRefNum = volume;
        block.ioParam.ioBuffer = reinterpret_cast<Ptr>(&parameters);
        block.ioParam.ioReqCount = SInt32(sizeof parameters);
        ASSERT_EQ(PBHGetVolParmsSync(&block), noErr) << volume;
        EXPECT_EQ(block.ioParam.ioActCount, SInt32(sizeof parameters));
        EXPECT_EQ(parameters.vMVersion, 1);
        // The constant is a bit number, hence the shift. A clear bit tells callers not to expect a
        // desktop database, which agrees with the errors below.
        EXPECT_FALSE(parameters.vMAttrib & (1 << bHasDesktopMgr));

        DTPBRec desktop {};
        desktop.ioVRefNum = volume;
        EXPECT_EQ(PBDTGetPath(&desktop), wrongVolTypErr);
        EXPECT_EQ(PBDTGetIconSync(&desktop), afpItemNotFound);
    }
    DTPBRec desktop {};
    desktop.ioVRefNum = 12;
    EXPECT_EQ(PBDTGetPath(&desktop), nsvErr);
}

TEST(DesktopManagerTest, ParametersNeverOverrunTheCallersBuffer)
{
    unsigned char buffer[4];
    // The fill pattern reveals stray writes: with 2 bytes requested, buffer[2] must still hold
    // 0xEE afterwards.
    std::memset(buffer, 0xEE, sizeof buffer);
    HParamBlockRec block {};
    block.ioParam.ioVRefNum = kFSVolumeRefNum;
    block.ioParam.ioBuffer = reinterpret_cast<Ptr>(buffer);
    block.ioParam.ioReqCount = 2;
    ASSERT_EQ(PBHGetVolParmsSync(&block), noErr);
    EXPECT_EQ(block.ioParam.ioActCount, 2);
    EXPECT_EQ(buffer[2], 0xEE);

    block.ioParam.ioVRefNum = 12;
    EXPECT_EQ(PBHGetVolParmsSync(&block), nsvErr);
    block.ioParam.ioVRefNum = kFSVolumeRefNum;
    block.ioParam.ioBuffer = nullptr;
    EXPECT_EQ(PBHGetVolParmsSync(&block), paramErr);
}

TEST(DesktopManagerTest, TheOneVolumeIsOnLineAtIndexOne)
{
    HParamBlockRec block {};
    block.volumeParam.ioVolIndex = 1;
    ASSERT_EQ(PBHGetVInfoSync(&block), noErr);
    EXPECT_EQ(block.volumeParam.ioVRefNum, kFSVolumeRefNum);
    EXPECT_NE(block.volumeParam.ioVDrvInfo, 0);
    EXPECT_LT(block.volumeParam.ioVDRefNum, 0);
    block.volumeParam.ioVolIndex = 2;
    EXPECT_EQ(PBHGetVInfoSync(&block), nsvErr);
    // With index 0 the volume is chosen by ioVRefNum instead, and the 0 passed in must come back
    // as the real reference number.
    block.volumeParam.ioVolIndex = 0;
    block.volumeParam.ioVRefNum = 0;
    EXPECT_EQ(PBHGetVInfoSync(&block), noErr);
    EXPECT_EQ(block.volumeParam.ioVRefNum, kFSVolumeRefNum);
}

} // namespace
