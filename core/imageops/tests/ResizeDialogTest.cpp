#include "imageops/ResizeDialog.h"
#include "image/tests/OverlayTestSupport.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/Windows.h"

#include <gtest/gtest.h>

namespace {

class ResizeDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        toolbox::UseVirtualClock(true);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        resources = overlay_test::OpenFrameworkResources("ImageSize", { "ImageSize.r" });
        ASSERT_NE(resources, kResFileNotOpened);
    }
    void TearDown() override
    {
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
    }

    ResFileRefNum resources = kResFileNotOpened;
};

TEST_F(ResizeDialogTest, SizesBeyondTheImageLimitsAreHeldToThemAndAskedAgain)
{
    ResizeInfo info { 512, 384, 0 };
    // 70000 would wrap to 4464 in 16 bits.
    toolbox::PostText("70000");
    toolbox::PostKey(kVKTab);
    toolbox::PostText("0");
    toolbox::PostKey(kVKReturn);
    toolbox::PostKey(kVKReturn);
    UInt32 beeps = toolbox::BeepCount();
    EXPECT_TRUE(ResizeDialog(525, &info, false));
    EXPECT_EQ(toolbox::BeepCount(), beeps + 1);
    EXPECT_EQ(info.width, 4080);
    EXPECT_EQ(info.height, 1);

    toolbox::PostText("640");
    toolbox::PostKey(kVKReturn);
    EXPECT_TRUE(ResizeDialog(525, &info, false));
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 1);

    toolbox::PostKey(kVKEscape);
    EXPECT_FALSE(ResizeDialog(525, &info, false));
    EXPECT_EQ(info.width, 640);
}

} // namespace
