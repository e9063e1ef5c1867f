// The haze-removal dialog on a small z-stack: the values it shows and stores, how its fields, arrows and pop-ups
// drive the preview's engine, and the result layers it makes.

#include "CDeconvolutionDlg.h"
#include "CDeconvolver.h"
#include "CKRVPreview.h"
#include "CNewIrisPane.h"
#include "HazeModuleFixture.h"

#include "controls/CBetterPopupPane.h"
#include "controls/CValidatedText.h"
#include "foundation/Preferences.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

using haze_test::HazeModuleFixture;
using haze_test::kBase;

namespace {

// The virtual key code of the period key, which with the command key asks to stop.
constexpr UInt16 kKeyPeriod = 0x2F;

class DialogTest : public HazeModuleFixture {
protected:
    void TearDown() override
    {
        dialog.reset();
        HazeModuleFixture::TearDown();
    }
    CDeconvolutionDlg& Open()
    {
        dialog.reset();
        dialog = std::make_unique<CDeconvolutionDlg>(kBase, document->document.get(), document->document.get());
        return *dialog;
    }
    CValidatedText* Field(short item) { return dynamic_cast<CValidatedText*>(dialog->FindViewByID(item)); }
    void Type(short item, double value)
    {
        CValidatedText* field = Field(item);
        ASSERT_NE(field, nullptr) << item;
        field->SetFPValue(value);
        dialog->ProviderChanged(field, kValidatedTextChanged, nullptr);
    }
    CDeconvolver* PreviewEngine() { return dialog->GetPreview()->GetDeconvolver(); }
    CBetterPopupPane* Layers() { return dynamic_cast<CBetterPopupPane*>(dialog->FindViewByID(kLayerPopupItem)); }
    void Command(long own) { dialog->DoCommand(kBase + own); }

    std::unique_ptr<CDeconvolutionDlg> dialog;
};

TEST_F(DialogTest, OpensOnTheStackAndStoresItsValuesWhenItGoes)
{
    AddStack(4, 8);
    Open();
    ASSERT_EQ(dialog->GetStack()->GetNumItems(), 4);
    EXPECT_EQ(Layers()->GetItemCount(), 4);
    EXPECT_EQ(Layers()->GetSelectedItem(), 1);
    EXPECT_EQ(dialog->GetPreview()->GetFocusLayer(), 1);
    EXPECT_EQ(dialog->GetControlValue(kCurrentLayerItem), 1);
    EXPECT_FALSE(dialog->GetControlState(kSelectedLayersItem));
    // The template's values: nearest neighbours only, the count field off.
    EXPECT_FALSE(dialog->GetControlState(kNeighboursItem));

    Type(kRemovalItem, 2.0);
    EXPECT_DOUBLE_EQ(PreviewEngine()->GetRemoval(), 3.0);
    auto* iris = dynamic_cast<CNewIrisPane*>(dialog->FindViewByID(kIrisItem));
    ASSERT_NE(iris, nullptr);
    EXPECT_NEAR(iris->GetValue(), 2.0, 1e-9);

    dialog.reset(); // as after cancel
    Handle record = GetPrefResource(THazeSettings::kRecordType, kBase, kUserPrefLevel);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(GetHandleSize(record), 146);
    THazeSettings stored;
    ASSERT_TRUE(stored.LoadFromPrefs());
    EXPECT_DOUBLE_EQ(stored.removal, 3.0);
    DisposeHandle(record);

    // The next dialog starts from them.
    Open();
    EXPECT_DOUBLE_EQ(Field(kRemovalItem)->GetFPValue(), 2.0);
}

TEST_F(DialogTest, OpticalFieldsWaitForApplyAndArrowsStepGainAndOffset)
{
    AddStack(5, 128 + 12);
    Open();
    dialog->GetPreview()->Do();
    EXPECT_EQ(dialog->GetPreview()->GetRecalcStage(), CKRVPreview::kUpToDate);
    const double zStep = PreviewEngine()->GetZStep();
    Type(kZSpacingItem, 1.25);
    EXPECT_TRUE(dialog->GetControlState(kApplyOpticsItem));
    EXPECT_DOUBLE_EQ(PreviewEngine()->GetZStep(), zStep);
    Command(kApplyOpticsCommand);
    EXPECT_DOUBLE_EQ(PreviewEngine()->GetZStep(), 1.25e-6);
    EXPECT_FALSE(dialog->GetControlState(kApplyOpticsItem));
    EXPECT_EQ(dialog->GetPreview()->GetRecalcStage(), CKRVPreview::kRecalcFilters);

    // The preset pop-ups name no preset until one is chosen, and again once the field is typed into.
    auto* indexPresets = dynamic_cast<CBetterPopupPane*>(dialog->FindViewByID(kRefractiveIndexPresetsItem));
    ASSERT_NE(indexPresets, nullptr);
    EXPECT_EQ(indexPresets->GetSelectedItem(), 0);
    indexPresets->SetSelectedItem(2, false);
    EXPECT_DOUBLE_EQ(Field(kRefractiveIndexItem)->GetFPValue(), 1.33);
    Type(kRefractiveIndexItem, 1.4);
    EXPECT_DOUBLE_EQ(Field(kRefractiveIndexItem)->GetFPValue(), 1.4);
    EXPECT_EQ(indexPresets->GetSelectedItem(), 0);
    Command(kApplyOpticsCommand);

    // Nearest neighbours only holds the range at one plane whatever the count says.
    Type(kNeighboursItem, 3);
    Command(kApplyOpticsCommand);
    dialog->GetPreview()->Do();
    EXPECT_EQ(PreviewEngine()->GetLayersAbove(), 1);
    dialog->SetControlValue(kNearestOnlyItem, 0);
    dialog->SetControlValue(kNeighbourCountItem, 1);
    Command(kNeighbourCountCommand);
    EXPECT_TRUE(dialog->GetControlState(kNeighboursItem));
    Command(kApplyOpticsCommand);
    dialog->GetPreview()->Do();
    EXPECT_EQ(PreviewEngine()->GetLayersAbove(), 3);

    const double gain = Field(kGainItem)->GetFPValue(), offset = Field(kOffsetItem)->GetFPValue();
    Command(kGainUpCommand);
    Command(kGainUpCommand);
    Command(kOffsetDownCommand);
    EXPECT_NEAR(Field(kGainItem)->GetFPValue(), gain + 0.2, 1e-9);
    EXPECT_NEAR(Field(kOffsetItem)->GetFPValue(), offset - 1.0, 1e-9);
    EXPECT_FLOAT_EQ(PreviewEngine()->GetGain(), float(gain + 0.2));

    // The layer arrows stop at the ends.
    Command(kPreviousLayerCommand);
    EXPECT_EQ(Layers()->GetSelectedItem(), 1);
    for (int i = 0; i < 6; ++i)
        Command(kNextLayerCommand);
    EXPECT_EQ(Layers()->GetSelectedItem(), 5);
    EXPECT_EQ(dialog->GetPreview()->GetFocusLayer(), 5);
}

TEST_F(DialogTest, MakeOneAndOKMakeKrvLayers)
{
    const std::vector<CLayer*> stack = AddStack(5, 8);
    Open();
    Command(kNextLayerCommand);
    Command(kMakeOneCommand);
    EXPECT_NE(FindLayer("Z02.krv"), nullptr) << ::testing::PrintToString(LayerNames());
    dialog.reset();

    for (CLayer* layer : { stack[0], stack[2], stack[3] })
        layer->Select();
    Open();
    EXPECT_EQ(dialog->GetControlValue(kSelectedLayersItem), 1);
    dialog->DoCommand(100);
    for (const char* name : { "Z01.krv", "Z03.krv", "Z04.krv" })
        EXPECT_NE(FindLayer(name), nullptr) << name << ::testing::PrintToString(LayerNames());
    EXPECT_EQ(FindLayer("Z05.krv"), nullptr);
}

// OK into a new document leaves the first result current, not the live video layer the document was made with.
TEST_F(DialogTest, OKIntoANewDocumentLeavesItsFirstResultCurrent)
{
    const std::vector<CLayer*> stack = AddStack(5, 8);
    for (CLayer* layer : { stack[1], stack[3] })
        layer->Select();
    Open();
    dialog->SetControlValue(kSameDocumentItem, 0);
    dialog->SetControlValue(kNewDocumentItem, 1);
    dialog->DoCommand(100);
    ASSERT_EQ(module->made.size(), 1u);
    CBenchMainDocument* made = module->made.front()->document.get();
    ASSERT_EQ(made->GetLayerManager()->CountLayers(), 3);
    EXPECT_EQ(made->GetLayerManager()->GetNthLayer(1)->GetLayerType(), kVideoLayer) << "kept";
    ASSERT_NE(made->GetCurrentLayer(), nullptr);
    CBetterString current;
    made->GetCurrentLayer()->GetLayerName(current);
    EXPECT_EQ(current.View(), "Z02.krv");
}

// Presses Ctrl+. when the manager has added the layer given.
class StopAtLayer : public CCollaborator {
public:
    explicit StopAtLayer(int at)
        : at(at)
    {
    }
    void ProviderChanged(CCollaborator*, long reason, void*) override
    {
        if (reason == kLayerAdded && ++heard == at)
            toolbox::PostKey(kKeyPeriod, cmdKey);
    }
    const int at;
    int heard = 0;
};

// A Stop while OK makes the layers of a stack, in the first layer or after some are made, takes out the layers
// made so far: the document is as it was, not even marked changed.
TEST_F(DialogTest, AStopDuringOKLeavesTheDocumentAsItWas)
{
    const std::vector<CLayer*> stack = AddStack(5, 8);
    CLayerManager* manager = document->document->GetLayerManager();
    const long before = manager->CountLayers();
    for (int at : { 1, 5 }) {
        for (CLayer* layer : stack)
            layer->Select();
        Open();
        manager->SetChanged(false);
        StopAtLayer stopper(at);
        stopper.DependUpon(manager);
        dialog->DoCommand(100);
        EXPECT_GE(stopper.heard, at);
        EXPECT_EQ(manager->CountLayers(), before) << at << ::testing::PrintToString(LayerNames());
        EXPECT_FALSE(manager->GetChanged()) << at;
        dialog.reset();
    }
}

// A 12-bit bead stack as a camera gives it (background 109, the beads' centres 1148 in their plane): the dialog
// as it opens with nothing stored clears the haze into a layer that shows the beads, in the preview and made.
TEST_F(DialogTest, TheFirstSettingsShowTheBeadsOfATwelveBitStack)
{
    width = height = 64;
    document = std::make_unique<layer_test::Document>(nullptr, width, height);
    const int planes = 5;
    const double beads[][2] = { { 20, 18 }, { 46, 22 }, { 30, 46 } };
    auto value = [&](int x, int y, int z) {
        // Beads wider than the blur of a step, so that the planes a step apart hardly differ.
        const double spread = 4.0 + 0.2 * std::abs(z - planes / 2);
        double light = 0;
        for (const auto& bead : beads) {
            const double r2 = (x - bead[0]) * (x - bead[0]) + (y - bead[1]) * (y - bead[1]);
            light += std::exp(-r2 / (2 * spread * spread)) * 16.0 / (spread * spread);
        }
        return UInt16(std::lround(109 + 1039 * std::min(light, 1.0)));
    };
    CLayer* middle = nullptr;
    for (int z = 0; z < planes; ++z) {
        auto* layer = new CLayer(Manager(), kImageLayer, short(128 + 12));
        Manager()->AddLayer(layer);
        layer->SetLayerName(CBetterString(("Z0" + std::to_string(z + 1)).c_str()));
        std::vector<UInt16> values;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                values.push_back(value(x, y, z));
        imageops_test::SetValues(*layer->GetImage(), values);
        if (z == planes / 2)
            middle = layer;
    }
    Manager()->SelectLayer(middle);
    Open();
    EXPECT_EQ(Layers()->GetSelectedItem(), 3);

    // The beads come out bright on a dark background, well apart: not dark rings on a light one, as a removal of
    // more than the neighbours' haze leaves when the stretch lifts what went below zero.
    auto expectBeads = [&](const std::vector<UInt16>& values, const char* what) {
        const int background = values[size_t(44 * width + 48)];
        EXPECT_LT(background, 1000) << what;
        for (const auto& bead : beads)
            EXPECT_GT(values[size_t(int(bead[1]) * width + int(bead[0]))], background + 2000)
                << what << " bead at " << bead[0] << "," << bead[1];
    };
    CKRVPreview* preview = dialog->GetPreview();
    preview->Do();
    ASSERT_NE(preview->GetResultImage(), nullptr);
    Rect crop;
    preview->GetResultImage()->GetSize(&crop);
    ASSERT_EQ(crop.right - crop.left, width) << "a crop of the whole image";
    expectBeads(imageops_test::ValuesOf<UInt16>(*preview->GetResultImage()), "preview");

    Command(kMakeOneCommand);
    CLayer* made = FindLayer("Z03.krv");
    ASSERT_NE(made, nullptr) << ::testing::PrintToString(LayerNames());
    expectBeads(imageops_test::ValuesOf<UInt16>(*made->GetImage()), "layer");
}

} // namespace
