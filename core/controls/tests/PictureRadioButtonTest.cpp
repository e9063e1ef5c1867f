/*
 * Puts picture radio buttons into the table fixture's window and judges them by the pixels on
 * screen. The marker picture is compiled into a resource file that stays open for the length of a
 * test, and the buttons find it by number. One test looks for the picture's red corners, the other
 * compares the amount of dark ink in two buttons' marks.
 */
#include "TableFixture.h"
#include "controls/MPictureRadioButton.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace {

// SetUp compiles picture 600 and nothing for 699.
enum : short { kMarker = 600, kMissingPicture = 699 };
enum : UInt32 { kRed = 0xFF0000 };

class PictureRadioButtonTest : public tabletest::TableFixture {
protected:
    void SetUp() override
    {
        TableFixture::SetUp();
        static const std::string folder = quorvex_test::TestHome().MakeFolder("picture-radio");
        resources = OpenCompiledResources(folder, "PictureRadio", "resource 'PICT' (600) png \"marker.png\";",
            quorvex_test::TestDataPath("fixtures/click-icons"));
        ASSERT_NE(resources, kResFileNotOpened);
    }
    // GoogleTest calls this even when the assertion in SetUp has failed, hence the test for an
    // open file.
    void TearDown() override
    {
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
        TableFixture::TearDown();
    }

    // 100 × 20 at (20, v).
    MPictureRadioButton* Make(short v, short picture)
    {
        static const unsigned char title[] = "\x04Grey";
        return new MPictureRadioButton(window, window, 100, 20, 20, v, picture, title, true);
    }
    // The dark pixels of the button's radio mark, at the left end of its row.
    int MarkInk(short v)
    {
        int ink = 0;
        // Tests the blue byte alone. The red marker would count as dark too, but it starts at
        // column 108, well outside these 16 columns.
        for (short y = v; y < v + 20; ++y)
            for (short x = 20; x < 36; ++x)
                ink += (Pixel(x, y) & 0xFF) < 0x80;
        return ink;
    }

    ResFileRefNum resources = kResFileNotOpened;
};

TEST_F(PictureRadioButtonTest, PictureSitsAtTheRightEndCentredVertically)
{
    Make(40, kMarker)->Refresh();
    Make(70, kMissingPicture)->Refresh();
    Redraw();
    // The 12 × 8 marker: h 108 ... 119, v 46 ... 53.
    struct Probe {
        short h, v;
        bool red;
    };
    // Two opposite corners are red; the points just left of, above and below the picture are not.
    for (Probe p : std::vector<Probe> {
             { 108, 46, true }, { 119, 53, true }, { 107, 50, false }, { 113, 45, false }, { 113, 54, false } })
        EXPECT_EQ((Pixel(p.h, p.v) & 0xFFFFFF) == kRed, p.red) << p.h << ", " << p.v;

    EXPECT_GT(MarkInk(70), 0) << "a missing picture leaves the button itself";
}

TEST_F(PictureRadioButtonTest, TurnedOffByItsGroupItRedrawsAtOnce)
{
    MPictureRadioButton* first = Make(40, kMarker);
    MPictureRadioButton* second = Make(70, kMarker);
    first->SetValue(1);
    Redraw();
    int onInk = MarkInk(40);
    int offInk = MarkInk(70);
    // If both states had the same ink, the comparisons below would prove nothing.
    ASSERT_NE(onInk, offInk);

    // There is no Redraw after this, so the new pixels must come from SetValue itself.
    second->SetValue(1);
    EXPECT_EQ(first->GetValue(), 0);
    EXPECT_EQ(MarkInk(40), offInk) << "drawn off without waiting for an update";
    EXPECT_EQ(MarkInk(70), onInk);
}

} // namespace
