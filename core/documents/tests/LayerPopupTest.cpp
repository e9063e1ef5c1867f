/*
 * Checks a pop-up menu that lists a document's layers and a preview pane that draws the layer
 * chosen in it. Both tests share a document with two image layers and a marker layer, rebuilt for
 * each test. The pop-up takes its items from the layer manager, filtered by criteria bits, and
 * maps the chosen item back to a layer. The preview learns of a choice once it depends on the
 * pop-up, and its pixels are read from the screen after a redraw.
 */
#include "../../controls/tests/TableFixture.h"
#include "../../image/tests/LayerTestSupport.h"

#include "documents/CLayerPopupPane.h"
#include "documents/CLayerPreviewPane.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"

namespace {

constexpr short kLeft = 10, kTop = 40;
// Lock state and layer type are separate groups of criteria bits, joined with OR. Asking for only
// unlocked and only locked at once matches no layer, which empties the menu.
constexpr unsigned long kOnlyUnlocked = 1ul << 29, kOnlyLocked = 1ul << 30;
constexpr unsigned long kImageLayersOnly = 1ul << 0, kMarkerLayersOnly = 1ul << 1;

class LayerPopupTest : public tabletest::TableFixture {
protected:
    void SetUp() override
    {
        TableFixture::SetUp();
        document = std::make_unique<layer_test::Document>();
        manager = document->Manager();
        bottom = AddLayer(kImageLayer, "Cells");
        marker = AddLayer(kMarkerLayer, "Marks");
        // This layer repeats the bottom one's name on purpose, so that finding a layer by its item
        // text alone would pick the wrong one.
        top = AddLayer(kImageLayer, "Cells");
    }
    void TearDown() override
    {
        document.reset();
        TableFixture::TearDown();
    }
    CLayer* AddLayer(short type, const char* name)
    {
        auto* layer = new CLayer(manager, type, type == kMarkerLayer ? 1 : 32);
        layer->SetLayerName(CBetterString(name));
        manager->AddLayer(layer);
        return layer;
    }
    // Drops the top byte, so the result compares directly with an 0xRRGGBB value.
    UInt32 At(short h, short v) const { return Pixel(h, v) & 0xFFFFFF; }

    std::unique_ptr<layer_test::Document> document;
    CLayerManager* manager = nullptr;
    CLayer* bottom = nullptr;
    CLayer* marker = nullptr;
    CLayer* top = nullptr;
};

TEST_F(LayerPopupTest, TheMenuListsTheMatchingLayersTopFirst)
{
    auto* popup = new CLayerPopupPane(window, director, 150, 20, kLeft, 10, nullptr, CLayerPopupPane::kAllLayers);
    EXPECT_EQ(popup->GetItemCount(), 0);
    EXPECT_EQ(popup->GetSelectedLayer(), nullptr);

    popup->SetLayerManager(manager);
    ASSERT_EQ(popup->GetItemCount(), 3);
    EXPECT_EQ(popup->GetSelectedLayer(), manager->GetLayerBelow(nullptr, CLayerPopupPane::kAllLayers));
    // Two layers of one name: two items, each standing for its own layer.
    popup->SelectByLayer(bottom);
    EXPECT_EQ(popup->GetSelectedLayer(), bottom);
    popup->SelectByLayer(top);
    EXPECT_EQ(popup->GetSelectedLayer(), top);

    popup->SetCriteria(kMarkerLayersOnly | kOnlyUnlocked);
    ASSERT_EQ(popup->GetItemCount(), 1);
    EXPECT_EQ(popup->GetSelectedLayer(), marker);
    popup->SetCriteria(CLayerPopupPane::kAllLayers | kOnlyUnlocked | kOnlyLocked);
    EXPECT_EQ(popup->GetItemCount(), 0);
    EXPECT_EQ(popup->GetSelectedLayer(), nullptr);
}

// A marker layer previews in its marker colour on white, and the preview follows the pop-up's choice.
TEST_F(LayerPopupTest, ThePreviewShowsTheChosenLayer)
{
    {
        // The lock ends with this block, before the pane draws the image. Every pixel is painted,
        // so the middle of the preview must show the pure marker colour.
        CGWLocker locker(marker->GetImage(), true);
        marker->GetImage()->Clear();
        Rect all;
        marker->GetImage()->GetSize(&all);
        PaintRect(&all);
    }
    const RGBColor green { 0, 0xFFFF, 0 };
    marker->SetMarkerColour(&green);
    auto* popup
        = new CLayerPopupPane(window, director, 150, 20, kLeft, 10, manager, kMarkerLayersOnly | kImageLayersOnly);
    auto* preview = new CLayerPreviewPane(
        window, director, nullptr, CGWorldPreviewPane::kFit, -1, -1, 60, 40, kLeft, kTop, sizFIXEDLEFT, sizFIXEDTOP);
    preview->Refresh();
    Redraw();
    EXPECT_EQ(At(kLeft + 30, kTop + 20), 0xFFFFFFu);
    Click(short(kLeft + 30), short(kTop + 20), 0x0800);
    EXPECT_EQ(preview->GetMode(), CGWorldPreviewPane::kFit);

    // The dependency has to stand before the choice is made, or the preview would not hear of it.
    preview->DependUpon(popup);
    popup->SelectByLayer(marker);
    popup->NewMenuSelection(popup->GetSelectedItem());
    EXPECT_EQ(preview->GetLayer(), marker);
    Redraw();
    EXPECT_EQ(At(kLeft + 30, kTop + 20), 0x00FF00u);
    EXPECT_EQ(preview->GetGWorld(), nullptr);
}

} // namespace
