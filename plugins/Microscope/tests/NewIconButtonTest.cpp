// The icon pane and icon button of the device palettes: icons at the pane's own size, centred state icons,
// toggles with two commands, press phases, push-button repeats, and clicks ignored while disabled or inactive.

#include "WidgetTestSupport.h"

#include "shared/widgets/CNewIconButton.h"
#include "shared/widgets/CNewIconPane.h"
#include "toolbox/base/PixelComponents.h"

namespace {

using namespace widgettest;

// Colour icons: red 16 wide by 24 tall, green and blue 16 by 16; 330 has only its one-bit icon.
enum : short { kRed = 300, kGreen = 310, kBlue = 320, kBlackAndWhite = 330 };
// For a toggle, the on command is the auxiliary one and the off command the ordinary click
// command. A push button sends only the latter.
enum : long { kOffCommand = 8055, kOnCommand = 8054 };
// Written as red, green and blue bytes, the form in which the tests compare RGBOf results.
enum : UInt32 { kRedPixel = 0xFF0000, kGreenPixel = 0x00FF00, kBluePixel = 0x0000FF, kWhitePixel = 0xFFFFFF };

// Writes resource source text for one icon. Every ID gets a blank one-bit icon: 32 by 32 bits are
// 128 bytes, hence 256 hex digits. The colour icon is added only when a picture name is given, so
// 330 has none.
std::string Icon(short id, const char* png)
{
    std::string source = "resource 'ICON' (" + std::to_string(id) + ") $\"" + std::string(256, '0') + "\";\n";
    if (png)
        source += "resource 'cicn' (" + std::to_string(id) + ") png \"" + png + "\";\n";
    return source;
}

// Sets up one pane at a time in the base fixture's window. The director records commands and the
// log records change notices, so tests can check what was sent as well as what was drawn.
class NewIconButtonTest : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        icons = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("new-icon-button"), "Icons",
            Icon(kRed, "red.png") + Icon(kGreen, "green.png") + Icon(kBlue, "blue.png")
                + Icon(kBlackAndWhite, nullptr),
            quorvex_test::TestDataPath("fixtures/icons"));
        ASSERT_NE(icons, kResFileNotOpened);
    }
    void TearDown() override
    {
        // The pane is deleted before its icon file is closed and before the base fixture takes
        // down the window.
        delete pane;
        // If opening failed there is no file of ours to close.
        if (icons != kResFileNotOpened)
            CloseResFile(icons);
        Fixture::TearDown();
    }
    // A 40 by 40 button at (40, 40): green off, blue on.
    CNewIconButton* Button(short kind)
    {
        auto* button = new CNewIconButton(window, director, 40, 40, 40, 40, sizFIXEDLEFT, sizFIXEDTOP, kind, 1, 0,
            kGreen, kGreen, kBlue, kBlue);
        button->SetClickCmd(kOffCommand);
        button->SetAuxClickCmd(kOnCommand);
        button->AddDependent(&log);
        // TearDown deletes whatever pane points to. A test that makes a second one must delete the
        // first itself.
        pane = button;
        return button;
    }
    // Keeps the order of the notices and drops their values; the push-button test relies on the
    // order to check press, repeats and release.
    std::vector<long> Reasons() const
    {
        std::vector<long> reasons;
        for (const Change& c : log.changes)
            reasons.push_back(c.reason);
        return reasons;
    }

    ResFileRefNum icons = kResFileNotOpened;
    // Held by the base type, so the same member serves both buttons and plain icon panes.
    CIconPane* pane = nullptr;
    ChangeLog log;
};

// Each click gives three notices in order: 'trk+' at the press, 'trk-' at the release and 'CON0'
// for the new value. Two clicks bring the value back to 0.
TEST_F(NewIconButtonTest, AToggleSendsItsAuxiliaryCommandTurningOnAndItsClickCommandTurningOff)
{
    auto* button = Button(CIconButton::kToggleButton);
    Click(60, 60);
    EXPECT_EQ(button->GetValue(), 1);
    Click(60, 60);
    EXPECT_EQ(button->GetValue(), 0);
    EXPECT_EQ(director->commands, (std::vector<long> { kOnCommand, kOffCommand }));
    EXPECT_EQ(Reasons(), (std::vector<long> { 'trk+', 'trk-', 'CON0', 'trk+', 'trk-', 'CON0' }));
    EXPECT_EQ(button->GetTrackPhase(), CNewIconButton::kTrackEnd);
}

TEST_F(NewIconButtonTest, PressMoveOutAndReleaseSendsNothingAndLooksReleased)
{
    auto* button = Button(CIconButton::kToggleButton);
    Redraw();
    // The button covers 40 to 80 both ways, so the second point is still inside and the last,
    // where the mouse is released, is outside. Press and release are reported, but no value
    // change.
    Drag({ Point { 60, 60 }, Point { 62, 62 }, Point { 150, 150 } });
    EXPECT_TRUE(director->commands.empty());
    EXPECT_EQ(button->GetValue(), 0);
    EXPECT_EQ(Reasons(), (std::vector<long> { 'trk+', 'trk-' }));
    EXPECT_EQ(RGBOf(Pixel(60, 60)), kGreenPixel) << "not darkened as pressed";
}

TEST_F(NewIconButtonTest, APushButtonHeldInsideRepeatsUntilReleased)
{
    auto* button = Button(CIconButton::kPlainButton);
    // Four points inside, one outside and a last one inside again. Since the release is inside,
    // the command is sent, and just once despite the repeats.
    Drag({ Point { 60, 60 }, Point { 61, 61 }, Point { 62, 62 }, Point { 63, 63 }, Point { 150, 150 },
        Point { 64, 64 } });
    std::vector<long> reasons = Reasons();
    ASSERT_GE(reasons.size(), 4u);
    EXPECT_EQ(reasons.front(), 'trk+');
    EXPECT_EQ(reasons.back(), 'trk-');
    EXPECT_GE(log.Values('trkk').size(), 4u) << "one per look at the held button inside";
    // Skips the first and last notices, which are the press and the release; everything between
    // must be a repeat, even though the mouse left the button for a moment.
    for (size_t n = 1; n + 1 < reasons.size(); ++n)
        EXPECT_EQ(reasons[n], 'trkk');
    EXPECT_EQ(director->commands, std::vector<long> { kOffCommand });
    EXPECT_EQ(button->GetValue(), 0) << "a push button keeps no value";
}

TEST_F(NewIconButtonTest, DisabledOrInactiveButtonsIgnoreClicksAndInactiveOnesLookDimmed)
{
    auto* button = Button(CIconButton::kToggleButton);
    // Straight to the button: a click in an inactive window would first bring it to the front.
    button->Disable();
    button->DoClick(Point { 60, 60 }, 0, 0);
    button->Enable();
    // The button is enabled again by now, so the second click is ignored because of the inactive
    // window alone.
    window->Deactivate();
    Redraw();
    button->DoClick(Point { 60, 60 }, 0, 0);
    EXPECT_TRUE(director->commands.empty());
    EXPECT_TRUE(log.changes.empty());
    UInt32 dimmed = RGBOf(Pixel(60, 60));
    EXPECT_NE(dimmed, kGreenPixel);
    // Pure green already has its green byte at FF. Lightening raises only the other two bytes,
    // while darkening would lower this one.
    EXPECT_EQ(toolbox::Green32(dimmed), 0xFFu) << "lightened, not darkened";
}

// Setting 3 stores 1 and is announced once. Setting 2 stores 0, which is no change, so nothing is
// announced. A push button stays at 0 whatever is set.
TEST_F(NewIconButtonTest, ValuesKeepOnlyTheLowestBitAndAPushButtonHasNone)
{
    struct Case {
        short kind;
        short set;
        short value;
        std::vector<double> broadcast;
    };
    const Case cases[] = {
        { CIconButton::kToggleButton, 3, 1, { 1 } },
        { CIconButton::kToggleButton, 2, 0, {} },
        { CIconButton::kPlainButton, 1, 0, {} },
    };
    for (const Case& c : cases) {
        log.changes.clear();
        auto* button = Button(c.kind);
        button->SetValue(c.set);
        EXPECT_EQ(button->GetValue(), c.value) << c.kind << " " << c.set;
        EXPECT_EQ(log.Values('CON0'), c.broadcast) << c.kind << " " << c.set;
        delete pane;
        // Cleared so that TearDown does not delete the last button a second time.
        pane = nullptr;
    }
}

TEST_F(NewIconButtonTest, TheStateIconIsDrawnCentredAtOnceWhenTheValueChanges)
{
    auto* button = Button(CIconButton::kToggleButton);
    Redraw();
    // The 16 by 16 icon sits at 12 ... 28 of the 40 by 40 frame.
    EXPECT_EQ(RGBOf(Pixel(52, 52)), kGreenPixel);
    // The icon's last pixel: it starts at 40 + 12 = 52 and is 16 wide, so it ends at 67. The two
    // white checks lie just outside it.
    EXPECT_EQ(RGBOf(Pixel(67, 67)), kGreenPixel);
    EXPECT_EQ(RGBOf(Pixel(50, 50)), kWhitePixel);
    EXPECT_EQ(RGBOf(Pixel(69, 60)), kWhitePixel);
    // There is no Redraw after this call, so the blue pixel can come only from SetValue itself.
    button->SetValue(1);
    EXPECT_EQ(RGBOf(Pixel(60, 60)), kBluePixel) << "drawn without waiting for an update";
}

TEST_F(NewIconButtonTest, AnIconPaneDrawsItsColourIconAtItsOwnSizeOrNothing)
{
    // The pane is 32 wide and 9 tall, the icon 16 by 24. Drawn at its own size from the corner, it
    // fills columns 40 to 55 and rows 40 to 48, so (55, 48) is its last visible pixel.
    pane = new CNewIconPane(window, director, 32, 9, 40, 40, sizFIXEDLEFT, sizFIXEDTOP, kRed, true);
    Redraw();
    EXPECT_EQ(RGBOf(Pixel(40, 40)), kRedPixel);
    EXPECT_EQ(RGBOf(Pixel(55, 48)), kRedPixel);
    EXPECT_EQ(RGBOf(Pixel(45, 49)), kWhitePixel) << "clipped to the 9 rows of the pane";
    EXPECT_EQ(RGBOf(Pixel(60, 45)), kWhitePixel) << "16 wide, not stretched";
    pane->SetEnabled(false);
    EXPECT_FALSE(pane->GetWantsClicks());
    EXPECT_NE(RGBOf(Pixel(45, 45)), kRedPixel) << "dimmed at once";
    delete pane;
    pane = new CNewIconPane(window, director, 32, 32, 40, 40, sizFIXEDLEFT, sizFIXEDTOP, kBlackAndWhite, true);
    Redraw();
    window->Prepare(true);
    // Blackens the pane's area first, so that drawing of any other colour at the tested pixel
    // would show. The pane is then prepared again, because the window's drawing state was in use
    // for the painting.
    Rect under { 40, 40, 72, 72 };
    PaintRect(&under);
    pane->Prepare(true);
    pane->DrawIcon(false);
    EXPECT_EQ(RGBOf(Pixel(50, 50)), 0u) << "no colour icon: nothing drawn";
}

} // namespace
