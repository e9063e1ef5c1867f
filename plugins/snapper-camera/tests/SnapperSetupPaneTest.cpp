// The Hamamatsu models' set-up panes in a window, each camera on its script: the pop-ups show the camera's
// settings and set them, the arrows and the check box of the cooled cameras step theirs, the temperature is shown,
// and the colour camera's balance button follows the binning.

#include "C4742ColourCamera.h"
#include "C4742_98Camera.h"
#include "C4880Camera.h"
#include "C4880_9xCamera.h"
#include "COrcaERCamera.h"
#include "SnapperFixture.h"

#include "controls/CButton.h"
#include "controls/CCheckBox.h"
#include "controls/CFixedWidthPopupPane.h"
#include "controls/CStaticText.h"
#include "toolbox/ui/Menus.h"
#include "views/CDirector.h"
#include "views/CPane.h"
#include "views/CWindow.h"

namespace {

using snapper_test::FailureOf;

// The base depends on the template parameter, so inherited members need "this->" or "Base::" to be
// found.
template <typename Model> class PaneFixture : public snapper_test::ModelFixture<Model> {
protected:
    using Base = snapper_test::ModelFixture<Model>;

    // The camera initialised on its script, the grabber's set-up pane made in a window.
    void OpenPane(long id, const char* script)
    {
        Base::StartCamera(id, script);
        // The camera is initialised before the pane is made, so the controls start from the
        // settings of a camera that is ready.
        this->camera->Initialise();
        director = new CDirector(this->app.get());
        window = new CWindow(kDocumentWindowClass, Rect { 40, 40, 400, 380 }, nullptr, director);
        pane = new CPane(window, window, 320, 320, 0, 0, sizFIXEDLEFT, sizFIXEDTOP);
        this->grabber->SetupDialogPane(pane);
    }
    void TearDown() override
    {
        // The director is null when the test ended before a pane was opened. Otherwise the grabber
        // lets go of its controls first, while the window still exists.
        if (director) {
            this->grabber->TearDownDialogPane();
            director->Close(true);
        }
        Base::TearDown();
    }
    template <typename Pane> std::vector<Pane*> Panes()
    {
        std::vector<Pane*> found;
        // Subviews count from 1 and keep their order in the pane; the pop-up numbers used in the
        // tests are positions in this result, from 0.
        for (long n = 1; n <= pane->CountSubviews(); ++n)
            if (auto* view = dynamic_cast<Pane*>(pane->GetNthSubview(n)))
                found.push_back(view);
        return found;
    }
    std::vector<short> Shown()
    {
        std::vector<short> items;
        for (auto* popup : Panes<CFixedWidthPopupPane>())
            items.push_back(popup->GetValue());
        return items;
    }
    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (auto* text : Panes<CStaticText>()) {
            Handle shown = text->GetTextHandle();
            // The handle's size gives the length, as the text is not taken to end in a zero byte.
            texts.emplace_back(*shown, std::size_t(GetHandleSize(shown)));
        }
        return texts;
    }
    // The user's choice of an item of the pop-up.
    void Pick(std::size_t popup, short item)
    {
        CFixedWidthPopupPane* chosen = Panes<CFixedWidthPopupPane>().at(popup);
        // Both calls are needed for a user's choice: the pop-up takes the item first and then acts
        // on it. "popup" counts from 0, "item" from 1.
        chosen->SetValue(item);
        chosen->NewMenuSelection(item);
    }
    bool ItemEnabled(std::size_t popup, short item)
    {
        return IsMenuItemEnabled(Panes<CFixedWidthPopupPane>().at(popup)->GetMacMenu(), MenuItemIndex(item));
    }

    CDirector* director = nullptr;
    CWindow* window = nullptr;
    CPane* pane = nullptr;
};

using C4880Pane = PaneFixture<C4880Camera>;

TEST_F(C4880Pane, FivePopupsSetBinningSpeedGainContrastAndTrigger)
{
    OpenPane(2, C4880_PEER);
    // In the order binning, speed, gain, contrast and trigger. Contrast starts at its third item.
    EXPECT_EQ(Shown(), (std::vector<short> { 1, 1, 1, 3, 1 }));
    EXPECT_FALSE(ItemEnabled(2, 3)) << "super-high gain only at slow scan";
    // Slow scan has to come first, because it makes the third gain item available that is picked
    // below; it also disables the contrast pop-up.
    Pick(1, 2);
    EXPECT_EQ(camera->GetScanSpeed(), 2);
    EXPECT_TRUE(ItemEnabled(2, 3));
    EXPECT_FALSE(Panes<CFixedWidthPopupPane>()[3]->GetEnabled()) << "no contrast at slow scan";
    Pick(2, 3);
    Pick(0, 3);
    Pick(4, 2);
    // The disabled contrast pop-up keeps showing its third item.
    EXPECT_EQ(Shown(), (std::vector<short> { 3, 2, 3, 3, 2 }));
    // Items are not binnings: the third one stands for 4 here, and the last number of the "SAR"
    // command carries it.
    EXPECT_EQ(camera->GetBinning(), 4);
    EXPECT_TRUE(grabber->DoSetupDialogCommand(gRB)) << "the reset button";
    const Lines sent = Received();
    // Each command only has to occur somewhere, so further commands between them do no harm.
    for (const char* line : { "SSP S", "SAG S", "SAR 0,0,656,494,4", "FCN 1", "INI" })
        EXPECT_NE(std::find(sent.begin(), sent.end(), line), sent.end()) << line;
    EXPECT_EQ(Panes<CButton>().size(), 1u);
}

using C4742Pane = PaneFixture<C4742_95Camera>;

TEST_F(C4742Pane, TheBinningPopupOffersOnlyTheCamerasLargestBinning)
{
    OpenPane(3, C4742_PEER);
    EXPECT_EQ(Shown(), (std::vector<short> { 1, 1 }));
    Pick(0, 4);
    Pick(1, 2);
    EXPECT_EQ(camera->GetBinning(), 4);
    EXPECT_EQ(camera->GetWidthMode(), 2);
    Cue("set cai-b 2");
    // The script now reports 2 as the largest binning. Asking again lowers the chosen 4 to 2,
    // moves the pop-up from item 4 to item 3 and disables the items above it.
    camera->CalcMaxBin();
    EXPECT_EQ(Shown(), (std::vector<short> { 3, 2 }));
    EXPECT_TRUE(ItemEnabled(0, 3));
    EXPECT_FALSE(ItemEnabled(0, 4));
    EXPECT_FALSE(ItemEnabled(0, 5));
    const Lines sent = Received();
    // These have to follow each other without a gap: three lines from the binning pick, then two
    // from the width mode, each group ending in "SFD O".
    const Lines picked = { "SMD S", "SPX 4", "SFD O", "SHA F", "SFD O" };
    EXPECT_NE(std::search(sent.begin(), sent.end(), picked.begin(), picked.end()), sent.end());
}

using ColourPane = PaneFixture<C4742ColourCamera>;

TEST_F(ColourPane, TheBalanceButtonIsThereWhileTheFramesAreInColour)
{
    OpenPane(16, C4742_PEER);
    ASSERT_EQ(Panes<CButton>().size(), 2u);
    // The balance button was made before the reset button, so it comes first.
    CButton* balance = Panes<CButton>().front();
    EXPECT_TRUE(balance->GetEnabled());
    Pick(0, 3);
    EXPECT_FALSE(balance->GetEnabled());
    // The command is also refused when it arrives without its button, so colour balancing cannot
    // start on binned frames.
    EXPECT_EQ(FailureOf([&] { grabber->DoSetupDialogCommand(gRB + 13); }), -50);
    Pick(0, 1);
    EXPECT_TRUE(balance->GetEnabled());
}

using OrcaPane = PaneFixture<COrcaERCamera>;

TEST_F(OrcaPane, OnlyTheBinningPopupAndTheResetButton)
{
    OpenPane(19, C4742_PEER);
    EXPECT_EQ(Shown(), (std::vector<short> { 1 }));
    Pick(0, 3);
    // Item 3 means a binning of 2 on this model, not 4 as on the C4880.
    EXPECT_EQ(camera->GetBinning(), 2);
    EXPECT_EQ(Panes<CButton>().size(), 1u);
}

using C4742_98Pane = PaneFixture<C4742_98Camera>;

TEST_F(C4742_98Pane, BinningAndScanSpeedPopups)
{
    OpenPane(18, C4742_PEER);
    EXPECT_EQ(Shown(), (std::vector<short> { 1, 1 }));
    Pick(1, 2);
    Pick(0, 5);
    EXPECT_EQ(camera->GetScanSpeed(), 2);
    // The fifth item stands for a binning of 8.
    EXPECT_EQ(camera->GetBinning(), 8);
    EXPECT_EQ(Shown(), (std::vector<short> { 5, 2 }));
}

using CooledPane = PaneFixture<C4880_9xCamera>;

TEST_F(CooledPane, ArrowsStepTheBinningsAndSetPointAndTheTemperatureIsShown)
{
    OpenPane(12, C4880_9X_PEER);
    EXPECT_EQ(Shown(), (std::vector<short> { 1, 1, 3, 1 }));
    EXPECT_EQ(Panes<CCheckBox>().size(), 1u);
    // Collects the texts afresh at each call, because the commands below change them, and looks
    // for an exact match.
    auto has = [this](const std::string& text) {
        const auto texts = Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    EXPECT_TRUE(has("Scan speed:")) << "the pop-ups' menu titles stand before them";
    // The byte A1 is the degree sign in Mac Roman. The literal is split because "C" is a
    // hexadecimal digit too and would otherwise be read as part of the escape.
    EXPECT_TRUE(has("0\xA1"
                    "C"));
    EXPECT_TRUE(has("-30.5\xA1"
                    "C"));
    // Four steps of command 2 bring the horizontal binning to 8, one of command 4 the vertical to
    // 2, two of command 7 the set point from 0 to -10, and command 8 ticks the check box.
    for (long command : { 2, 2, 2, 2, 4, 7, 7, 8 })
        EXPECT_TRUE(grabber->DoSetupDialogCommand(gRB + command));
    EXPECT_EQ(camera->GetHBin(), 8);
    EXPECT_EQ(camera->GetVBin(), 2);
    EXPECT_TRUE(has("x 8"));
    EXPECT_TRUE(has("x 2"));
    EXPECT_TRUE(has("-10\xA1"
                    "C"));
    EXPECT_TRUE(Panes<CCheckBox>().front()->IsChecked());
    Cue("silent 1");
    // An unanswered temperature query shows as dashes and does not fail, so a silent camera leaves
    // the pane usable.
    camera->UpdateTempDisplay();
    EXPECT_TRUE(has("---"));
    Pick(1, 2);
    EXPECT_EQ(camera->GetAmpGain(), 2);
    const Lines sent = Received();
    for (const char* line : { "SHB 8", "SVB 2", "TST -10", "SHC O", "SAG H" })
        EXPECT_NE(std::find(sent.begin(), sent.end(), line), sent.end()) << line;
}

TEST_F(CooledPane, TheZeroXShowsItsCoolingOff)
{
    OpenPane(15, C4880_9X_PEER);
    const auto texts = Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Off"), texts.end());
    grabber->DoSetupDialogCommand(gRB + 7);
    grabber->DoSetupDialogCommand(gRB + 7);
    // Two steps from "Off" end at -5, while two steps from 0 in the test above end at -10: the
    // first step only leaves "Off".
    EXPECT_EQ(camera->GetTempSet(), -5);
    const auto cooled = Texts();
    EXPECT_NE(std::find(cooled.begin(), cooled.end(),
                  "-5\xA1"
                  "C"),
        cooled.end());
}

} // namespace
