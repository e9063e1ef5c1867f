// The pixel inspector on documents of the tests' own: the texts of its colour information for 8-bit, deep grey
// and 32-bit layers in each display mode, the colour table map, the magnifier's cells, and the module following
// the layers through the broadcasts it hears.

#include "CColourInfoPane.h"
#include "CMagnifierPane.h"
#include "CPixPIModule.h"
#include "CPixPIPalette.h"

#include "ImageOpsTestSupport.h"
#include "app/CDoranthApp.h"
#include "controls/CDocker.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "foundation/Preferences.h"
#include "image/CDensityCalibration.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/CallbackDispatch.h"
#include "shared/entry/tests/FrontLayerTestSupport.h"
#include "shared/entry/tests/PlugInTestSupport.h"
#include "support/CompiledResources.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/ui/Windows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr short kBase = 18600;

using App = plugin_test::DockedApp;
// The module with the front document of the test instead of the host's.
using Module = plugin_test::FrontDocumentModule<CPixPIModule>;

class InspectorTest : public testing::Test {
protected:
    // Both resource files are opened once for the whole suite; SetUp makes the inspector's own
    // file current again before each test, since the current file is global state.
    static void SetUpTestSuite()
    {
        framework = plugin_test::OpenFrameworkResources("inspector-framework");
        own = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("inspector-resources"), "inspector-resources",
            plugin_test::FileText("../PixelInspector.r"), quorvex_test::TestDataPath(".."));
    }
    static void TearDownTestSuite()
    {
        CloseResFile(own);
        CloseResFile(framework);
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests themselves need
        // no check for a missing resource file or record.
        ASSERT_NE(own, kResFileNotOpened);
        UseResFile(own);
        // Stored preferences are cleared before the application and the module are built, and
        // again in TearDown, so no test starts with settings another one left.
        ClearPreferences();
        app = std::make_unique<App>();
        app->MakeDocks();
        record = plugin_test::DescribedPlugIn('Pixx', own, kBase);
        ASSERT_NE(record, nullptr);
        module = std::make_unique<Module>(record.get());
        module->SetCallback(CallbackDispatch);
        module->AppStartingUp();
        // Palette() and Info() hand out pointers the tests use unchecked, so the palette has to
        // exist once AppStartingUp returns.
        ASSERT_NE(Palette(), nullptr);
        // The document is 20 pixels wide and 12 high. Each test therefore fills 240 values, and
        // the pixel at column h, row v is entry v * 20 + h.
        document = std::make_unique<layer_test::Document>(nullptr, 20, 12);
    }
    // The module goes before the record it was built from and before the document whose layers it
    // watches. Left to the members' own destruction, the document would go first, because it is
    // declared last.
    void TearDown() override
    {
        module.reset();
        record.reset();
        document.reset();
        app.reset();
        toolbox::DisposeAllWindows();
        ClearPreferences();
    }
    CPixPIPalette* Palette() const { return module->GetPalette(); }
    CColourInfoPane* Info() const { return Palette()->GetInfoPane(); }
    // Adds a layer, fills it and selects it, but tells the module nothing: a test calls Activate
    // or sends the layer broadcast itself. The type of the values has to suit the depth, such as
    // UInt16 for the deep greys.
    template <typename Value> CLayer* AddLayer(short depth, const std::vector<Value>& values)
    {
        // A depth of 8 gets the 0x80 bit here and becomes 136. The deep greys arrive with 128
        // already added, such as 128 + 12 = 140, and 32 passes unchanged.
        auto* layer = new CLayer(document->Manager(), kImageLayer, short(depth == 8 ? 8 | 0x80 : depth));
        document->Manager()->AddLayer(layer);
        imageops_test::SetValues(*layer->GetImage(), values);
        document->Manager()->SelectLayer(layer);
        return layer;
    }
    // The document made front, as the application announces it.
    void Activate()
    {
        // The test module answers with this document in place of the host's front one, so it is
        // set before the broadcast that makes the module look.
        module->front = document->document.get();
        CApplication::DocumentChange change { document->document.get(), nullptr };
        module->ProviderChanged(app.get(), 'Doc+', &change);
    }
    void MoveTo(short h, short v)
    {
        // A Point holds v before h, the reverse of this method's parameters.
        Point at { v, h };
        module->ProviderChanged(document->Panorama(), 'maus', &at);
    }
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> texts;
        for (size_t row = 0; row < CColourInfoPane::kRows; ++row)
            texts.push_back(Info()->ShownText(row));
        return texts;
    }
    // A calibration of one formula step over the layer's whole input range.
    static void Calibrate(CLayer& layer, const char* formula, double top)
    {
        CDensityCalibrationStep step;
        step.SetXRange(0, top, 1);
        step.SetFormulaOn(true);
        // A fatal assertion returns from this helper only; the calling test would carry on without
        // the calibration step.
        ASSERT_TRUE(step.SetFunctionStr(CBetterString(formula)));
        layer.GetDensityCalibration()->push_back(step);
    }
    // Switches the mode and recomputes the texts from the palette's present mouse colour, so no
    // new mouse broadcast is needed. The former mode is not put back: a later Shown in the same
    // test still reads in this one.
    std::vector<std::string> ShownIn(short mode)
    {
        Info()->SetDisplayMode(mode);
        RGBColor colour;
        Palette()->GetMouseColour(&colour, false);
        Info()->UpdateInfo(&colour, true);
        return Shown();
    }

    static inline ResFileRefNum framework = kResFileNotOpened, own = kResFileNotOpened;
    std::unique_ptr<App> app;
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<Module> module;
    std::unique_ptr<layer_test::Document> document;
};

using Texts = std::vector<std::string>;

TEST_F(InspectorTest, BeforeTheMouseComesTheSwatchIsBlackAndTheValuesZero)
{
    AddLayer<UInt8>(8, std::vector<UInt8>(240, 100));
    Activate();
    // The colour starts at 1 and the layer holds 100 in each pixel, so a zero can come neither
    // from an untouched variable nor from the image.
    RGBColor colour { 1, 1, 1 };
    Palette()->GetMouseColour(&colour, true);
    EXPECT_EQ(colour.red, 0);
    EXPECT_EQ(Shown(), (Texts { "0", "0", "0", "0", "0", "0" }));
    // A preview frame before the mouse was over the image changes nothing.
    module->ProviderChanged(nullptr, 'VMpp', nullptr);
    // A horizontal position of -1 means that no mouse position has been taken yet.
    EXPECT_EQ(Palette()->GetLastPoint().h, -1);
}

TEST_F(InspectorTest, An8BitLayerShowsLevelsIndexAndHexadecimal)
{
    std::vector<UInt8> values(240, 0);
    values[2 * 20 + 3] = 55; // stored 0 is white: level 200
    values[2 * 20 + 4] = 0;
    AddLayer<UInt8>(8, values);
    Activate();
    EXPECT_EQ(Info()->GetMaxPixelValue(), 255);
    MoveTo(3, 2);
    EXPECT_EQ(Palette()->GetMouseIndex(), 55);
    // The last four rows show the level 255 - 55 = 200, not the stored 55. The first two are 0, as
    // a grey has neither hue nor saturation.
    EXPECT_EQ(Shown(), (Texts { "0", "0", "200", "200", "200", "200" }));
    MoveTo(4, 2);
    // The stored 0 is level 255, written as $00FF: hexadecimal texts are padded to four digits.
    EXPECT_EQ(ShownIn(CColourInfoPane::kHexMode), (Texts { "$0000", "$0000", "$00FF", "$00FF", "$00FF", "$00FF" }));
    // In percent mode the first row ends in the byte 0xA1, the degree sign in Mac Roman. It is
    // joined on as a char so that the encoding of this source does not matter.
    EXPECT_EQ(ShownIn(CColourInfoPane::kPercentMode),
        (Texts { std::string("0") + char(0xA1), "0%", "100%", "100%", "100%", "100%" }));
    MoveTo(3, 2);
    // Row 3 carries the index in index mode, and here it is the stored 55 instead of the level
    // 200.
    EXPECT_EQ(ShownIn(CColourInfoPane::kIndexMode)[3], "55");
    EXPECT_TRUE(Info()->IndexItemsEnabled());
    // Without a calibration the calibrated mode shows the index.
    EXPECT_EQ(ShownIn(CColourInfoPane::kCalibratedMode)[3], "55");
    ASSERT_NE(Palette()->GetColourTable(), nullptr);
    // The outline that marks the mouse's index in the colour table map starts one pixel above and
    // to the left of the cell for entry 55 of 256.
    const Rect outline = Info()->GetOutline();
    const Rect cell = CColourInfoPane::CellOf(55, 256);
    EXPECT_EQ(outline.left, cell.left - 1);
    EXPECT_EQ(outline.top, cell.top - 1);
    EXPECT_EQ(cell.bottom - cell.top, 4);
}

TEST_F(InspectorTest, ADeepLayerShowsItsRawValueAndPercentagesOfItsTop)
{
    std::vector<UInt16> values(240, 0);
    values[5 * 20 + 6] = 4095;
    values[5 * 20 + 7] = 1000;
    // Twelve bits give a top value of 4096 - 1 = 4095, which the pane is expected to use as its
    // maximum.
    AddLayer<UInt16>(128 + 12, values);
    Activate();
    EXPECT_TRUE(Palette()->IsDeep());
    EXPECT_EQ(Palette()->GetPixDepth(), 12);
    EXPECT_EQ(Info()->GetMaxPixelValue(), 4095);
    MoveTo(7, 5);
    EXPECT_EQ(Palette()->GetMouseIndex(), 1000);
    // Deep values are shown as stored, without the reversal an 8-bit layer gets: 1000 stays 1000.
    EXPECT_EQ(Shown(), (Texts { "0", "0", "1000", "1000", "1000", "1000" }));
    EXPECT_EQ(ShownIn(CColourInfoPane::kPercentMode)[3], "24%"); // 1000 x 100 / 4095
    MoveTo(6, 5);
    // The top value is 100 %, never more.
    EXPECT_EQ(ShownIn(CColourInfoPane::kPercentMode)[5], "100%");
    EXPECT_EQ(ShownIn(CColourInfoPane::kHexMode)[4], "$0FFF");
    EXPECT_EQ(ShownIn(CColourInfoPane::kIndexMode)[3], "4095");
}

// A 16-bit camera image: every value of the full range reads as stored, above half range too, and a
// calibration maps the stored value (the index used to be kept in 16 signed bits: 32768 read -32768 and 65535
// read as "no index").
TEST_F(InspectorTest, A16BitLayerReadsItsWholeRangeWithAndWithoutACalibration)
{
    const std::vector<UInt16> stored { 0, 1000, 32767, 32768, 40000, 65535 };
    std::vector<UInt16> values(240, 0);
    // The six values land in columns 0 to 5 of the first row, where the loop below finds them with
    // MoveTo(column, 0).
    std::copy(stored.begin(), stored.end(), values.begin());
    CLayer* layer = AddLayer<UInt16>(128 + 16, values);
    Activate();
    ASSERT_TRUE(Palette()->IsDeep());
    // The pass without a calibration has to come first: the step added in the second pass stays on
    // the layer.
    for (bool calibrated : { false, true }) {
        if (calibrated)
            Calibrate(*layer, "x+1", 65535);
        for (size_t column = 0; column < stored.size(); ++column) {
            SCOPED_TRACE(testing::Message() << "value " << stored[column] << (calibrated ? " calibrated" : ""));
            MoveTo(short(column), 0);
            EXPECT_EQ(Palette()->GetMouseIndex(), long(stored[column]));
            const std::string raw = std::to_string(stored[column]);
            EXPECT_EQ(ShownIn(CColourInfoPane::kIndexMode)[3], raw);
            EXPECT_TRUE(Info()->IndexItemsEnabled());
            const Texts shown = ShownIn(CColourInfoPane::kCalibratedMode);
            // A calibrated value appears in row 4, while without a calibration the plain index
            // appears in row 3. The formula x+1 turns 65535 into 65536, which no longer fits 16
            // bits, so the text also shows that the result is not cut.
            EXPECT_EQ(shown[calibrated ? 4 : 3], calibrated ? std::to_string(stored[column] + 1) : raw);
            // Number mode goes on showing the stored value in the last row, calibrated or not.
            EXPECT_EQ(ShownIn(CColourInfoPane::kNumberMode)[5], raw);
        }
    }
}

// After a contrast stretch many indices share one colour: the inspector reads the index the pixel stores, not
// the first index of its colour.
TEST_F(InspectorTest, An8BitLayerUnderATableWithRepeatedColoursReadsItsStoredIndex)
{
    std::vector<UInt8> values(240, 0);
    values[3] = 30;
    values[4] = 0;
    values[5] = 200;
    CLayer* layer = AddLayer<UInt8>(8, values);
    CTabHandle stretched = GetCTable(40);
    ASSERT_NE(stretched, nullptr);
    // Entries 0 to 50 become white and 180 to 255 black. Indices 0 and 30 then share one colour
    // and 200 lies inside the black run, so a search by colour could not tell them from their
    // neighbours.
    for (int entry = 0; entry <= 50; ++entry)
        (**stretched).ctTable[entry].rgb = RGBColor { 0xFFFF, 0xFFFF, 0xFFFF };
    for (int entry = 180; entry <= 255; ++entry)
        (**stretched).ctTable[entry].rgb = RGBColor { 0, 0, 0 };
    // The entries were written directly, so QuickDraw has to be told that the table changed;
    // otherwise it could go on using what it derived from the old colours.
    CTabChanged(stretched);
    layer->GetImage()->SetColours(stretched, false);
    DisposeCTable(stretched);
    Activate();
    Calibrate(*layer, "x+1", 255);
    const struct {
        short column;
        long index;
    } cases[] = { { 3, 30 }, { 4, 0 }, { 5, 200 } };
    for (const auto& pixel : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << pixel.index);
        MoveTo(pixel.column, 0);
        EXPECT_EQ(Palette()->GetMouseIndex(), pixel.index);
        EXPECT_EQ(ShownIn(CColourInfoPane::kIndexMode)[3], std::to_string(pixel.index));
        // The calibration works on the index, not on the colour: 30 gives 31 and 0 gives 1,
        // although both pixels are white.
        EXPECT_EQ(ShownIn(CColourInfoPane::kCalibratedMode)[4], std::to_string(pixel.index + 1));
    }
    // The colour shown is still the table's.
    MoveTo(3, 0);
    // Index 30 lies in the white run, so its level is 255, where the unstretched table of the
    // 8-bit test would give 255 - 30 = 225.
    EXPECT_EQ(ShownIn(CColourInfoPane::kNumberMode)[3], "255");
}

TEST_F(InspectorTest, A32BitLayerHasNoIndex)
{
    // The value is red 255, green 128 and blue 0, the last three rows expected below. Its hue is
    // about 30 degrees, which is 21 on a scale of 255 for the full circle, and saturation and
    // brightness are full.
    std::vector<UInt32> values(240, 0x00FF8000);
    AddLayer<UInt32>(32, values);
    Activate();
    MoveTo(1, 1);
    // A mouse index of -1 means that the pixel has no index; the index text is then empty and the
    // index items are disabled.
    EXPECT_EQ(Palette()->GetMouseIndex(), -1);
    EXPECT_FALSE(Info()->IndexItemsEnabled());
    EXPECT_EQ(Palette()->GetColourTable(), nullptr);
    EXPECT_EQ(Shown(), (Texts { "21", "255", "255", "255", "128", "0" }));
    EXPECT_EQ(ShownIn(CColourInfoPane::kIndexMode)[3], "");
    // In place of the map, the picture.
    CPlugLoader loaded(module.get());
    // Only the picture's presence and its width are checked here, not that the pane draws it.
    PicHandle picture = GetPicture(8170);
    ASSERT_NE(picture, nullptr);
    Rect frame;
    QDGetPictureBounds(picture, &frame);
    EXPECT_EQ(frame.right - frame.left, 162);
}

TEST_F(InspectorTest, TheMagnifiersCellsHaveGapsOnlyAtSeven)
{
    CMagnifierPane* magnifier = Palette()->GetMagnifier();
    ASSERT_EQ(magnifier->GetResolution(), 7);
    EXPECT_EQ(magnifier->CellSize(), 9);
    // Seven cells nine pixels apart make 63, and without a gap after the last one 62 remain.
    Rect box = (**magnifier->GetMask()).rgnBBox;
    EXPECT_EQ(box.right - box.left, 62);
    EXPECT_EQ(box.bottom - box.top, 62);
    // Points are written v first: the three probes stay on row 4 and move across columns 4, 9 and
    // 10, which are the first cell, the gap and the second cell.
    EXPECT_TRUE(PtInRgn(Point { 4, 4 }, magnifier->GetMask()));
    EXPECT_FALSE(PtInRgn(Point { 4, 9 }, magnifier->GetMask())); // the gap after the first cell
    EXPECT_TRUE(PtInRgn(Point { 4, 10 }, magnifier->GetMask()));
    // A click moves the magnifier on from 7 cells to 16.
    magnifier->DoClick(Point { 10, 10 }, 0, 0);
    EXPECT_EQ(magnifier->GetResolution(), 16);
    EXPECT_EQ(magnifier->CellSize(), 4);
    // The box is a copy taken from the old mask, so it is read again. Sixteen cells of 4 pixels
    // fill 64 with nothing left out between them.
    box = (**magnifier->GetMask()).rgnBBox;
    EXPECT_EQ(box.right - box.left, 64);
    EXPECT_TRUE(PtInRgn(Point { 4, 8 }, magnifier->GetMask()));
    // Column 9 was a gap at seven cells and is now inside the mask.
    EXPECT_TRUE(PtInRgn(Point { 4, 9 }, magnifier->GetMask()));
}

TEST_F(InspectorTest, TheModuleWatchesTheCurrentLayerAndForgetsADeletedOne)
{
    CLayer* first = AddLayer<UInt8>(8, std::vector<UInt8>(240, 10));
    Activate();
    EXPECT_EQ(module->GetWatchedLayer(), first);
    EXPECT_EQ(Palette()->GetLayer(), first);
    CLayer* second = AddLayer<UInt16>(128 + 10, std::vector<UInt16>(240, 7));
    // The new layer travels as the broadcast's data, and the module has to move its watch from the
    // first layer to this one.
    module->ProviderChanged(document->Manager(), 'LayS', second);
    EXPECT_EQ(module->GetWatchedLayer(), second);
    EXPECT_EQ(Palette()->GetPixDepth(), 10);
    document->Manager()->RemoveLayer(second, false);
    // The test sends no broadcast between this deletion and the checks, so module and palette have
    // to drop their pointers as the layer goes; a pointer kept would lead to freed memory.
    delete second;
    EXPECT_EQ(module->GetWatchedLayer(), nullptr);
    EXPECT_EQ(Palette()->GetLayer(), nullptr);
    // This broadcast names no layer, so the module has to find the current one itself, and only
    // the first is left.
    module->ProviderChanged(document->Manager(), 'LaXX', nullptr);
    EXPECT_EQ(module->GetWatchedLayer(), first);
    MoveTo(2, 2);
    module->ProviderChanged(nullptr, 'VMpp', nullptr);
    // With a mouse position known, a preview frame keeps it, as it kept the -1 in the first test.
    EXPECT_EQ(Palette()->GetLastPoint().h, 2);
}

} // namespace
