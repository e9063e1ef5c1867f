// Pane borders, 3-D frames and lines drawn off-screen and compared pixel by pixel with PNG pictures kept beside
// the tests (goldens/). QUORVEX_WRITE_GOLDENS=1 writes the pictures anew instead, to be looked at before they
// are kept.

#include "foundation/CException.h"
#include "support/CompiledResources.h"
#include "support/QuickDrawTestSupport.h"
#include "support/TemporaryHome.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"
#include "views/C3DPaneBorder.h"
#include "views/CEmbossedLine.h"
#include "views/CPaneBorder.h"
#include "views/CViewEnvironment.h"
#include "views/DrawingUtilities.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// The frame leaves 20 pixels free to its left and right (64 - 44) and 14 above and below (48 -
// 34). That is the room a border, its margin and its shadow have before the clip cuts them off.
// Changing either size changes the size of the pictures, and the stored ones then fail the size
// checks in ExpectGolden.
constexpr int kCell = 64;
constexpr int kCellHeight = 48;
constexpr RGBColor kPaneGrey { 0xDDDD, 0xDDDD, 0xDDDD };

// One drawing in a cell, around the frame (20, 14)-(44, 34) of the cell.
using CellDrawing = std::function<void(const Rect& frame)>;

// Goes row by row from the top left corner and stores three bytes a pixel, with no padding between
// rows. Pixel (h, v) therefore starts at byte (v * width + h) * 3. ExpectGolden counts on that,
// and so does WritePNG with its row stride of 0.
std::vector<UInt8> RowsOf(const qdtest::World& world, int width, int height)
{
    std::vector<UInt8> rgb;
    rgb.reserve(size_t(width * height * 3));
    for (int v = 0; v < height; ++v) {
        for (int h = 0; h < width; ++h) {
            UInt32 pixel = world.Pixel(h, v);
            // Red, green and blue lie from the third byte down, and the cast to UInt8 drops
            // whatever is above the wanted byte: 0x00FF8040 gives FF, 80 and 40.
            rgb.push_back(UInt8(pixel >> 16));
            rgb.push_back(UInt8(pixel >> 8));
            rgb.push_back(UInt8(pixel));
        }
    }
    return rgb;
}

// Draws each cell side by side on a grey ground and answers the pixels as 8-bit RGB rows.
std::vector<UInt8> DrawCells(const std::vector<CellDrawing>& cells, int* width)
{
    *width = kCell * int(cells.size());
    // The drawing calls below name no port, so they rely on this world being the current one. It
    // has to live until RowsOf has read its pixels.
    qdtest::World world(32, qdtest::MakeRect(0, 0, *width, kCellHeight));
    RGBBackColor(&kPaneGrey);
    ForeColor(blackColor);
    Rect all = qdtest::MakeRect(0, 0, *width, kCellHeight);
    // Erasing fills with the background colour, so that colour must be set before. Pixels that a
    // drawing leaves alone keep this ground in the picture.
    EraseRect(&all);
    for (size_t n = 0; n < cells.size(); ++n) {
        short left = short(n * kCell);
        // Rect lists top, left, bottom, right. For n = 2 the cell starts at 128, so the frame is
        // top 14, left 148, bottom 34, right 172.
        Rect frame { 14, short(left + 20), 34, short(left + 44) };
        Rect cell { 0, left, kCellHeight, short(left + kCell) };
        // Keeps a drawing that runs past its margin out of the neighbouring cells, so a difference
        // is reported for the cell that caused it.
        ClipRect(&cell);
        // One port serves the whole row of cells. Without this reset the pen size, pattern or
        // colours left by one cell would show in the next, and the picture would depend on the
        // order of the cells.
        PenNormal();
        RGBBackColor(&kPaneGrey);
        ForeColor(blackColor);
        cells[n](frame);
    }
    return RowsOf(world, *width, kCellHeight);
}

std::string GoldenPath(const std::string& name)
{
    return quorvex_test::TestDataPath("goldens/" + name + ".png");
}

bool ReadPNG(const std::string& path, int* width, int* height, std::vector<UInt8>* rgb)
{
    // The simplified interface of libpng wants the structure zeroed and its version set before the
    // first call.
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // Asks for 8-bit RGB whatever layout the file has. It must come before PNG_IMAGE_SIZE, which
    // works out the buffer from the format: 640 by 48 pixels need 640 * 48 * 3 = 92160 bytes.
    image.format = PNG_FORMAT_RGB;
    rgb->resize(PNG_IMAGE_SIZE(image));
    *width = int(image.width);
    *height = int(image.height);
    return png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr) != 0;
}

// ASSERT_TRUE leaves only the function it stands in, so after a failed write the caller carries on
// with the failure recorded. It also needs a function that returns void, which holds for
// ExpectGolden as well.
void WritePNG(const std::string& path, int width, int height, const std::vector<UInt8>& rgb)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) << path;
}

void ExpectGolden(const std::string& name, const std::vector<CellDrawing>& cells)
{
    int width = 0;
    std::vector<UInt8> drawn = DrawCells(cells, &width);
    std::string path = GoldenPath(name);
    // Only the presence of the variable counts, not its value, so setting it to 0 writes the
    // pictures too. Nothing is compared in this mode, and the test fails only if writing does.
    if (std::getenv("QUORVEX_WRITE_GOLDENS")) {
        WritePNG(path, width, kCellHeight, drawn);
        return;
    }
    int goldenWidth = 0, goldenHeight = 0;
    std::vector<UInt8> golden;
    ASSERT_TRUE(ReadPNG(path, &goldenWidth, &goldenHeight, &golden)) << path;
    // Both sizes are settled before the loop, because it indexes the stored picture with the width
    // just drawn; a smaller picture would be read past its end. Adding a cell makes the row 64
    // pixels wider, so its picture has to be written anew.
    ASSERT_EQ(goldenWidth, width) << name;
    ASSERT_EQ(goldenHeight, kCellHeight) << name;
    for (int v = 0; v < kCellHeight; ++v) {
        for (int h = 0; h < width; ++h) {
            size_t at = size_t((v * width + h) * 3);
            bool same = drawn[at] == golden[at] && drawn[at + 1] == golden[at + 1] && drawn[at + 2] == golden[at + 2];
            if (!same) {
                // Cells count from 0 in the order of the list: column 130 is reported as cell 2,
                // column 2. The scan runs along whole rows, so the pixel named is the topmost
                // difference in the row of cells, not the first one of the leftmost faulty cell.
                ADD_FAILURE() << name << ": first different pixel in cell " << h / kCell << " at (" << h % kCell
                              << ", " << v << ")";
                return;
            }
        }
    }
}

CellDrawing Border(std::function<void(CPaneBorder&)> set)
{
    // The setter is captured by copy, since the returned function is called after Border has
    // ended. Each call starts from a fresh CPaneBorder, so settings cannot pass from one cell to
    // another.
    return [set](const Rect& frame) {
        CPaneBorder border;
        set(border);
        border.DrawBorder(&frame);
    };
}

CellDrawing Border3D(long flags)
{
    return [flags](const Rect& frame) {
        C3DPaneBorder border(flags);
        border.DrawBorder(&frame);
    };
}

TEST(BorderDrawingTest, EachPaneBorderKindMatchesItsPicture)
{
    Pattern grey;
    GetQDGlobalsGray(&grey);
    // The margin is added edge by edge in the order top, left, bottom, right. Negative values at
    // the top and left and positive ones at the bottom and right move the border outwards, here by
    // 3 pixels on each side.
    Rect outside { -3, -3, 3, 3 };
    ExpectGolden("pane-borders",
        {
            Border([](CPaneBorder& b) { b.SetBorderFlags(CPaneBorder::kFramed); }),
            Border([](CPaneBorder& b) { b.SetShadow(3, 3, 2, 2); }),
            Border([](CPaneBorder& b) { b.SetBorderFlags(CPaneBorder::kTop | CPaneBorder::kBottom); }),
            Border([](CPaneBorder& b) {
                b.SetBorderFlags(CPaneBorder::kLeft | CPaneBorder::kRight);
                b.SetPenSize(3, 1);
            }),
            Border([](CPaneBorder& b) { b.SetBorderFlags(CPaneBorder::kOval); }),
            Border([](CPaneBorder& b) { b.SetRounding(12, 8); }),
            Border([&](CPaneBorder& b) {
                // This cell captures grey and outside by reference. That works because
                // ExpectGolden runs the drawings before it returns, while both are still in scope.
                b.SetBorderFlags(CPaneBorder::kFramed);
                b.SetPenSize(2, 2);
                b.SetPattern(&grey);
                b.SetMargin(&outside);
            }),
        });
}

TEST(BorderDrawingTest, ThreeDBordersFramesAndLinesMatchTheirPicture)
{
    // Ten cells make this picture 640 pixels wide. Their order is part of the picture, so a new
    // drawing put in the middle shifts those after it.
    ExpectGolden("3d-drawing",
        {
            Border3D(C3DPaneBorder::kListBox),
            Border3D(CPaneBorder::kFramed),
            Border3D(CPaneBorder::kBottom),
            Border3D(CPaneBorder::kTop),
            Border3D(C3DPaneBorder::kGroupBox),
            Border3D(C3DPaneBorder::kOutsideMargin | C3DPaneBorder::kFocusRing),
            [](const Rect& frame) {
                Rect r = frame;
                Frame3DRoundRect(&r, 10, 10, true);
            },
            [](const Rect& frame) {
                Rect r = frame;
                Frame3DRoundRect(&r, 10, 10, false);
            },
            [](const Rect& frame) {
                // ThreeDLineTo starts where the pen stands, so each line needs its own MoveTo. The
                // uprights run from 18 to 30 in a frame from 14 to 34, and so stay clear of the
                // two level lines.
                MoveTo(frame.left, frame.top);
                ThreeDLineTo(frame.right, frame.top, false);
                MoveTo(frame.left, frame.bottom);
                ThreeDLineTo(frame.right, frame.bottom, true);
                MoveTo(frame.left, frame.top + 4);
                ThreeDLineTo(frame.left, frame.bottom - 4, false);
                MoveTo(frame.right, frame.top + 4);
                ThreeDLineTo(frame.right, frame.bottom - 4, true);
            },
            [](const Rect& frame) {
                Rect r = frame;
                EngraveRect(&r);
            },
        });
}

// ---- Border geometry ----------------------------------------------------------------------------------------

Rect Covered(const CPaneBorder& border, Rect frame = { 0, 0, 50, 100 })
{
    // CalcBorderRect changes the rectangle it is given. The frame comes in by value, so each call
    // starts again from 50 high by 100 wide.
    border.CalcBorderRect(&frame);
    return frame;
}

TEST(PaneBorderTest, TheBorderRectangleFollowsTheKindPenShadowAndMargin)
{
    CPaneBorder framed(CPaneBorder::kFramed);
    Rect r = Covered(framed);
    EXPECT_TRUE(r.top == -1 && r.left == -1 && r.bottom == 51 && r.right == 101);

    CPaneBorder topAndBottom(CPaneBorder::kTop | CPaneBorder::kBottom);
    // The pen is 3 wide and 2 high. Level lines grow the rectangle by the pen's height only, from
    // 0 to -2 and from 50 to 52, and the width of 3 leaves the sides where they were.
    topAndBottom.SetPenSize(3, 2);
    r = Covered(topAndBottom);
    EXPECT_TRUE(r.top == -2 && r.left == 0 && r.bottom == 52 && r.right == 100);

    // 48 draws a rounded rectangle, yet adds no pen size.
    CPaneBorder rounded48(48);
    r = Covered(rounded48);
    EXPECT_TRUE(r.top == 0 && r.left == 0 && r.bottom == 50 && r.right == 100);

    CPaneBorder shadowed;
    // A shadow with no width counts as none, even with a height of 3.
    shadowed.SetShadow(2, 2, 0, 3);
    EXPECT_FALSE(shadowed.HasShadow());
    EXPECT_EQ(shadowed.GetBorderFlags(), CPaneBorder::kFramed);
    shadowed.SetShadow(2, 2, 2, 3);
    EXPECT_TRUE(shadowed.HasShadow());
    // The shadow adds its size but not its offset: the frame with its pen ends at 101 and 51, and
    // a size of 2 by 3 takes it to 103 and 54.
    r = Covered(shadowed);
    EXPECT_TRUE(r.right == 103 && r.bottom == 54);
    // Flags other than the full frame drop the shadow that was set before.
    shadowed.SetBorderFlags(7);
    EXPECT_FALSE(shadowed.HasShadow());

    C3DPaneBorder edit(C3DPaneBorder::kOutsideMargin);
    Rect margin;
    edit.GetMargin(&margin);
    EXPECT_TRUE(margin.top == -2 && margin.left == -2 && margin.bottom == 2 && margin.right == 2);
    C3DPaneBorder bottomLine(CPaneBorder::kBottom);
    // The 3-D border reaches 2 pixels past the frame on all sides, and the line at the bottom adds
    // one more: 50 + 2 + 1 = 53.
    r = Covered(bottomLine);
    EXPECT_TRUE(r.top == -2 && r.bottom == 53 && r.left == -2 && r.right == 102);
}

TEST(PaneBorderTest, APBrdResourceGivesTheBorderAndAMissingOneFails)
{
    // Flags 15, pen 2 by 3, shadow offset 2, 2 and size 1, 1, rounding 16, black, margin -2, -2, 2, 2.
    std::string folder = quorvex_test::TestHome().MakeFolder("pane-border");
    ResFileRefNum file = OpenCompiledResources(folder, "borders",
        "resource 'PBrd' (128) $\"0000 000F 0002 0003 0002 0002 0001 0001 0010 0010 0000 FFFE FFFE 0002 0002\";\n"
        "resource 'PBrd' (129) $\"0000 0020 0001 0001 0000 0000 0000 0000 0006 0008 0000 0000 0000 0000 0000\";\n"
        "resource 'PBrd' (130) $\"0000 000F 0001 0001 0000 0000 0000 0000 0010 0010 0050 0000 0000 0000 0000\";\n");
    ASSERT_NE(file, kResFileNotOpened);
    CPaneBorder border;
    border.IResPaneBorder(128);
    EXPECT_EQ(border.GetBorderFlags(), CPaneBorder::kFramed);
    EXPECT_TRUE(border.HasShadow());
    short h, v, sh, sv;
    // The resource stores the vertical value before the horizontal one, so its pen of 0002 0003 is
    // read as h 3 and v 2. The rounding in 129 is stored in the same order.
    border.GetPenSize(&h, &v);
    EXPECT_TRUE(h == 3 && v == 2);
    border.GetShadow(&h, &v, &sh, &sv);
    EXPECT_TRUE(h == 2 && v == 2 && sh == 1 && sv == 1);
    // Margin, pen and shadow size add up. Top is -2 - 2 = -4 and left -2 - 3 = -5; bottom is 50 +
    // 2 + 2 + 1 = 55 and right 100 + 2 + 3 + 1 = 106.
    Rect r = Covered(border);
    EXPECT_TRUE(r.top == -4 && r.left == -5 && r.bottom == 55 && r.right == 106);

    CPaneBorder rounded;
    rounded.IResPaneBorder(129);
    rounded.GetRounding(&h, &v);
    EXPECT_TRUE(rounded.GetBorderFlags() == CPaneBorder::kRounded && h == 8 && v == 6);

    CPaneBorder missing;
    EXPECT_THROW(missing.IResPaneBorder(500), CException);
    // A positive pattern id whose pattern is not there.
    EXPECT_THROW(missing.IResPaneBorder(130), CException);
    CloseResFile(file);
}

// ---- Drawing state ------------------------------------------------------------------------------------------

TEST(PortStateTest, TheSavedStateComesBackAfterAFailureWhileDrawing)
{
    qdtest::World world(32, qdtest::MakeRect(0, 0, 40, 40));
    Rect clip = qdtest::MakeRect(5, 5, 30, 30);
    ClipRect(&clip);
    PenSize(3, 3);
    TextFont(4);
    TextSize(14);
    RGBColor red { 0xFFFF, 0, 0 };
    RGBForeColor(&red);
    try {
        // The saver lives inside the try block, so its destructor runs while the exception
        // unwinds, before the handler is entered. The checks below then see the port as it was
        // before the block.
        PortStateSaver saved;
        PenSize(1, 1);
        TextFont(0);
        ForeColor(blackColor);
        Rect nothing = qdtest::MakeRect(0, 0, 0, 0);
        ClipRect(&nothing);
        throw CException { -1, 0 };
    } catch (const CException&) {
    }
    PenState pen;
    GetPenState(&pen);
    EXPECT_EQ(pen.pnSize.h, 3);
    EXPECT_EQ(GetPortTextFont(world.Get()), 4);
    EXPECT_EQ(GetPortTextSize(world.Get()), 14);
    RGBColor fore;
    GetForeColor(&fore);
    EXPECT_EQ(fore.red, 0xFFFF);
    EXPECT_EQ(fore.green, 0);
    // GetClip copies the clip into a region that already exists, so one has to be made first; its
    // owner releases it at the end of the test.
    toolbox::OwnedRegion current;
    GetClip(current.get());
    Rect bounds;
    GetRegionBounds(current.get(), &bounds);
    EXPECT_TRUE(bounds.left == 5 && bounds.top == 5 && bounds.right == 30 && bounds.bottom == 30);
}

TEST(ViewEnvironmentTest, PresetsAndSettingsMarkWhatTheyReplace)
{
    // Given both presets, the grey background wins over the white. The flags then tell which
    // settings are in force, not which presets were asked for.
    CViewEnvironment greyBack(CViewEnvironment::kPresetWhiteBack | CViewEnvironment::kPresetGreyBack);
    EXPECT_EQ(greyBack.GetFlags(), CViewEnvironment::kBackColour);
    EXPECT_EQ(greyBack.GetBackColour().green, 0xBBBB);

    CViewEnvironment environment(CViewEnvironment::kPresetSmall);
    EXPECT_EQ(environment.GetFlags(), CViewEnvironment::kFont | CViewEnvironment::kSize | CViewEnvironment::kFace);
    environment.SetThemedFont(3);
    EXPECT_EQ(environment.GetFlags(), CViewEnvironment::kFont | CViewEnvironment::kSize | CViewEnvironment::kFace
            | CViewEnvironment::kThemedFont);
    // A size set by hand ends the themed font, as the colour set below ends the themed pen.
    // Otherwise the environment would claim a theme that no longer describes it.
    environment.SetFontSize(12);
    EXPECT_EQ(environment.GetFlags() & CViewEnvironment::kThemedFont, 0);
    environment.SetThemedPen(4);
    environment.SetForeColour(RGBColor { 1, 2, 3 });
    EXPECT_EQ(environment.GetFlags() & CViewEnvironment::kThemedPen, 0);
}

} // namespace

namespace {

TEST(EmbossedLineTest, TheLineIsThreePixelsAcrossItsLength)
{
    // The longer side gives the line its direction and keeps its length, and the shorter one
    // becomes 3: 100 by 20 turns into 100 by 3, and 10 by 60 into 3 by 60.
    CEmbossedLine horizontal(nullptr, nullptr, 100, 20, 0, 0);
    CEmbossedLine vertical(nullptr, nullptr, 10, 60, 0, 0);
    short width, height;
    horizontal.GetLengths(&width, &height);
    EXPECT_TRUE(width == 100 && height == 3);
    vertical.GetLengths(&width, &height);
    EXPECT_TRUE(width == 3 && height == 60);
}

} // namespace
