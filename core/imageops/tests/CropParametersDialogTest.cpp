/*
 * Drives the crop-parameters dialog without a user: clicks and keys are queued first, then
 * AskCropParametersInDialog consumes them and returns whether the dialog was accepted. That order
 * matters, since the call does not return until the dialog is answered. The tests then check the
 * chosen fit, the optional check-box flag, and what a cancel or a missing resource leaves
 * untouched.
 */
#include "image/tests/PostedDialogFixture.h"
#include "imageops/CropParametersDialog.h"
#include "support/FailureOf.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/Windows.h"

#include <gtest/gtest.h>

using quorvex_test::FailureOf;

namespace {

// A Pascal string: the octal 005 is the length byte for the five letters after it.
const unsigned char kName[] = "\005cells";

class CropParametersDialogTest : public overlay_test::PostedDialogFixture {
protected:
    CropParametersDialogTest()
        : PostedDialogFixture("FitDialog", { "LayerManager.r" })
    {
    }
};

// OK at once answers the radio the dialog opened with.
TEST_F(CropParametersDialogTest, TheLastFitIsOfferedFirst)
{
    struct Case {
        bool single;
        CropParam fit, answer;
    };
    // kCropAsk survives only when single is false; with single true it becomes kCropScale. The
    // numbers 3 and 6 also come back as kCropScale.
    const Case cases[] = { { false, kCropAsk, kCropAsk }, { true, kCropAsk, kCropScale }, { true, kCropFit, kCropFit },
        { false, kCropCentre, kCropCentre }, { true, 3, kCropScale }, { false, 6, kCropScale } };
    for (const Case& c : cases) {
        CropParam fit = c.fit;
        const UInt32 beeps = toolbox::BeepCount();
        toolbox::PostKey(kVKReturn);
        EXPECT_TRUE(AskCropParametersInDialog(c.single, false, 1, kName, &fit, nullptr));
        EXPECT_EQ(fit, c.answer) << c.single << " " << c.fit;
        EXPECT_EQ(toolbox::BeepCount(), beeps + 1) << "one beep as the dialog comes up";
        EXPECT_EQ(GetWindowList(), nullptr);
    }
}

TEST_F(CropParametersDialogTest, RadiosChooseTheFitAndCancelLeavesItAlone)
{
    struct Case {
        bool single;
        short radio;
        CropParam answer;
    };
    const Case cases[] = { { true, 6, kCropCentre }, { true, 7, kCropFit }, { false, 8, kCropAsk }, { false, 5, kCropScale } };
    for (const Case& c : cases) {
        CropParam fit = kCropFit;
        // The click must be located in the dialog the call will open: 540 when single is true, 539
        // otherwise.
        toolbox::PostClick(ItemPoint(c.single ? 540 : 539, c.radio));
        toolbox::PostKey(kVKReturn);
        EXPECT_TRUE(AskCropParametersInDialog(c.single, true, 2, kName, &fit, nullptr));
        EXPECT_EQ(fit, c.answer) << c.radio;
    }
    CropParam fit = kCropCentre;
    toolbox::PostClick(ItemPoint(539, 7));
    // Escape after a radio click must discard that choice, so fit keeps the value it had before
    // the call.
    toolbox::PostKey(kVKEscape);
    EXPECT_FALSE(AskCropParametersInDialog(false, true, 3, nullptr, &fit, nullptr));
    EXPECT_EQ(fit, kCropCentre);
}

TEST_F(CropParametersDialogTest, TheCheckBoxAnswersOnlyWhenAsked)
{
    CropParam fit = kCropScale;
    bool checked = false;
    toolbox::PostClick(ItemPoint(540, kFitLayerCheckItem));
    toolbox::PostKey(kVKReturn);
    EXPECT_TRUE(AskCropParametersInDialog(true, false, 1, kName, &fit, &checked));
    EXPECT_TRUE(checked);
    EXPECT_EQ(fit, kCropScale);

    toolbox::PostClick(ItemPoint(540, kFitLayerCheckItem));
    toolbox::PostClick(ItemPoint(540, kFitLayerCheckItem));
    toolbox::PostKey(kVKEscape);
    EXPECT_FALSE(AskCropParametersInDialog(true, false, 1, kName, &fit, &checked));
    EXPECT_TRUE(checked) << "a cancel leaves the flag";

    // Without a flag the box is hidden: a click there chooses nothing.
    toolbox::PostClick(ItemPoint(540, kFitLayerCheckItem));
    toolbox::PostKey(kVKReturn);
    EXPECT_TRUE(AskCropParametersInDialog(true, false, 1, kName, &fit, nullptr));
    EXPECT_EQ(fit, kCropScale);
}

TEST_F(CropParametersDialogTest, WithoutItsResourceTheQuestionFails)
{
    CloseResFile(resources);
    // Keeps the fixture from holding the number of a file that is already closed.
    resources = kResFileNotOpened;
    CropParam fit = kCropFit;
    // The failure is raised rather than returned as false, so a caller can tell it from a cancel.
    EXPECT_EQ(FailureOf([&] { AskCropParametersInDialog(true, false, 1, kName, &fit, nullptr); }), -108);
    EXPECT_EQ(fit, kCropFit);
}

} // namespace
