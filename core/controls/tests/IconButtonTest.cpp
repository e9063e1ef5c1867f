// Icon panes and icon buttons: loading and drawing one-bit icons through their mask, clicks that complete only
// inside, the value rules of plain, toggle and radio buttons, the on-state border, shared state pictures, and
// their streams.

#include "WidgetTestSupport.h"

#include "controls/CIconButton.h"
#include "foundation/TCL_CClassInfo.h"
#include "views/CPaneBorder.h"

namespace {

using namespace widgettest;

enum : short { kRingIcon = 300, kDotIcon = 301, kColourIcon = 302, kMissingIcon = 399 };
enum : long { kClickCommand = 4321 };

// A 32 x 32 one-bit icon, row by row: 32-bit words.
std::string IconHex(const std::vector<UInt32>& rows)
{
    std::string hex;
    char word[10];
    for (UInt32 row : rows) {
        std::snprintf(word, sizeof word, "%08X ", row);
        hex += word;
    }
    return hex;
}

// A ring with a hole (rows 8-23, columns 8-23, the inside clear): its mask is the whole 16 x 16 square.
std::vector<UInt32> Ring()
{
    std::vector<UInt32> rows(32, 0);
    for (int row = 8; row < 24; ++row)
        rows[size_t(row)] = (row == 8 || row == 23) ? 0x00FFFF00 : 0x00800100;
    return rows;
}

class IconButtonTest : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        std::vector<UInt32> dot(32, 0);
        dot[2] = 0x20000000;
        std::string source = "resource 'ICON' (300) $\"" + IconHex(Ring()) + "\";\n" + "resource 'ICON' (301) $\""
            + IconHex(dot) + "\";\n" + "resource 'ICON' (302) $\"" + IconHex(dot) + "\";\n"
            + "resource 'cicn' (302) png \"red.png\";\n";
        icons = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("icon-button"), "Icons", source,
            quorvex_test::TestDataPath("fixtures/icons"));
        ASSERT_NE(icons, kResFileNotOpened);
    }
    void TearDown() override
    {
        delete pane;
        if (icons != kResFileNotOpened)
            CloseResFile(icons);
        Fixture::TearDown();
    }
    CIconButton* Button(short kind, Boolean border, short icon = kRingIcon, short pressed = kDotIcon,
        short on = kDotIcon, short onPressed = kRingIcon)
    {
        auto* button = new CIconButton(
            window, director, 40, 40, sizFIXEDLEFT, sizFIXEDTOP, kind, true, border, icon, pressed, on, onPressed);
        button->SetClickCmd(kClickCommand);
        button->AddDependent(&log);
        pane = button;
        return button;
    }
    // The icon's pixel at (h, v) of a pane placed at (40, 40), as black (true) or not.
    bool Black(short h, short v) const { return RGBOf(Pixel(short(40 + h), short(40 + v))) == 0; }

    ResFileRefNum icons = kResFileNotOpened;
    CIconPane* pane = nullptr;
    ChangeLog log;
};

TEST_F(IconButtonTest, AOneBitIconDrawsThroughItsMaskAndHilitesInverted)
{
    pane = new CIconPane(window, director, 40, 40, sizFIXEDLEFT, sizFIXEDTOP, kRingIcon, true);
    EXPECT_EQ(pane->GetColourIcon(), nullptr) << "no 'cicn': no colour picture, and no error";
    // Dark ground under the pane: the mask whitens the ring's whole square, hole included, and leaves the rest.
    window->Prepare(true);
    Rect under { 40, 40, 72, 72 };
    PaintRect(&under);
    pane->Prepare(true);
    pane->DrawIcon(false);
    EXPECT_TRUE(Black(8, 8));
    EXPECT_FALSE(Black(12, 12)) << "the hole is inside the mask";
    EXPECT_TRUE(Black(2, 2)) << "outside the mask the ground stays";
    pane->DrawIcon(true);
    EXPECT_FALSE(Black(8, 8));
    EXPECT_TRUE(Black(12, 12));
    EXPECT_TRUE(Black(2, 2));
}

TEST_F(IconButtonTest, MissingIconsFailAndAPaneWithoutEnclosureLoadsNothing)
{
    EXPECT_EQ(
        FailureOf([this] { CIconPane missing(window, director, 0, 0, sizFIXEDLEFT, sizFIXEDTOP, kMissingIcon, true); }),
        resNotFound);
    EXPECT_EQ(FailureOf([this] { Button(CIconButton::kToggleButton, true, kRingIcon, kDotIcon, kMissingIcon); }),
        resNotFound);
    pane = nullptr;
    CIconPane loose(nullptr, nullptr, 0, 0, sizFIXEDLEFT, sizFIXEDTOP, kMissingIcon, true);
    EXPECT_EQ(loose.GetIconID(), kMissingIcon);
    EXPECT_EQ(FailureOf([&loose] { loose.IIconPaneX(true); }), resNotFound);
}

TEST_F(IconButtonTest, ValuesFollowTheButtonKind)
{
    struct Case {
        short kind;
        std::vector<short> set;
        std::vector<double> broadcast;
        short value;
    };
    const Case cases[] = {
        { CIconButton::kPlainButton, { 1, 3 }, {}, 0 },
        { CIconButton::kToggleButton, { 3, 3, 2, 1 }, { 1, 0, 1 }, 1 }, // only the lowest bit counts
        { CIconButton::kRadioButton, { 1, 0 }, { 1, 0 }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        log.changes.clear();
        auto* button = Button(c.kind, true);
        for (short v : c.set)
            button->SetValue(v);
        EXPECT_EQ(log.Values('CON0'), c.broadcast);
        EXPECT_EQ(button->GetValue(), c.value);
        EXPECT_EQ(button->IsRadioButton(), c.kind == CIconButton::kRadioButton);
        delete pane;
        pane = nullptr;
    }
}

TEST_F(IconButtonTest, ClicksCompleteInsideAndSendTheCommandEvenWithoutChange)
{
    struct Case {
        short kind;
        std::vector<short> values; // after each of three clicks inside
    };
    const Case cases[] = {
        { CIconButton::kPlainButton, { 0, 0, 0 } }, { CIconButton::kToggleButton, { 1, 0, 1 } },
        { CIconButton::kRadioButton, { 1, 1, 1 } }, // a radio button clicked while on stays on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto* button = Button(c.kind, true);
        director->commands.clear();
        std::vector<short> values;
        for (int n = 0; n < 3; ++n) {
            Click(50, 50);
            values.push_back(button->GetValue());
        }
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(director->commands, std::vector<long>(3, kClickCommand));
        Drag({ Point { 50, 50 }, Point { 120, 120 } });
        EXPECT_EQ(director->commands.size(), 3u) << "released outside: nothing";
        EXPECT_EQ(button->GetValue(), c.values.back());
        delete pane;
        pane = nullptr;
    }
}

TEST_F(IconButtonTest, TheOnStateBorderShowsAndHidesWithoutRedrawingTheIcon)
{
    auto* button = Button(CIconButton::kToggleButton, true);
    Redraw();
    ASSERT_NE(button->GetBorder(), nullptr);
    EXPECT_FALSE(Black(-2, 10)) << "off: no border";
    window->Prepare(true);
    Rect icon { 40, 40, 72, 72 };
    PaintRect(&icon); // what only an icon redraw would clear
    button->SetValue(1);
    Redraw();
    // The border's margin leaves one pixel free round the icon; its two-pixel pen lies outside that.
    EXPECT_TRUE(Black(-2, 10)) << "on: a border round the icon";
    EXPECT_TRUE(Black(-3, 10));
    EXPECT_FALSE(Black(-1, 10));
    EXPECT_FALSE(Black(-4, 10));
    EXPECT_TRUE(Black(2, 2)) << "the icon was not drawn again";
    button->SetValue(0);
    Redraw();
    EXPECT_FALSE(Black(-2, 10));
    EXPECT_TRUE(Black(2, 2));
}

TEST_F(IconButtonTest, StatesWithTheSameNumberShareOnePicture)
{
    // Off and on pressed are the ring; off pressed and on are the coloured dot, loaded once.
    auto* button = Button(CIconButton::kToggleButton, false, kRingIcon, kColourIcon, kColourIcon, kRingIcon);
    EXPECT_EQ(button->CalcDrawState(false), 0);
    button->SetValue(1);
    EXPECT_EQ(button->CalcDrawState(false), 2);
    button->DrawIcon(false);
    CIconHandle on = button->GetColourIcon();
    ASSERT_NE(on, nullptr);
    button->SetValue(0);
    button->DrawIcon(false);
    EXPECT_EQ(button->GetColourIcon(), nullptr) << "the ring has no colour picture";
    // Pressed, without inverting, off shows the off-pressed picture: the same handle as on.
    delete pane;
    pane = new CIconButton(window, director, 40, 40, sizFIXEDLEFT, sizFIXEDTOP, CIconButton::kToggleButton, false,
        false, kRingIcon, kColourIcon, kColourIcon, kRingIcon);
    auto* pressedFirst = static_cast<CIconButton*>(pane);
    EXPECT_EQ(pressedFirst->CalcDrawState(true), 1);
    pressedFirst->DrawIcon(true);
    CIconHandle pressed = pressedFirst->GetColourIcon();
    pressedFirst->SetValue(1);
    pressedFirst->DrawIcon(false);
    EXPECT_EQ(pressedFirst->GetColourIcon(), pressed);
}

TEST_F(IconButtonTest, StreamsKeepTheStatesAndSettings)
{
    ReferenceStdClasses();
    auto* button = Button(CIconButton::kRadioButton, false, kRingIcon, kDotIcon, kColourIcon, kRingIcon);
    button->SetValue(1);
    button->DrawIcon(false); // the pane shows the on picture
    std::string written = StreamBytes(button);
    std::unique_ptr<CIconButton> read(ReadBack<CIconButton>(written, window, director));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetValue(), 1);
    EXPECT_EQ(read->GetButtonKind(), CIconButton::kRadioButton);
    EXPECT_EQ(read->GetIconID(), kRingIcon);
    EXPECT_EQ(read->GetClickCmd(), kClickCommand);
    EXPECT_EQ(read->CalcDrawState(false), 2);
    EXPECT_EQ(StreamBytes(read.get()), written);
}

} // namespace
