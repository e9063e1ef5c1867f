// The object and field measuring dialogs, with their items set as a user would: which choices a document
// allows, what OK stores, and measuring the field again with the choice the dialog leaves.

#include "CAdvMeasureDirector.h"
#include "CMeasureObjectsDlg.h"
#include "DirectorFixture.h"
#include "MMeasureFieldDlg.h"

#include "controls/CValidatedText.h"
#include "documents/CLayerPopupPane.h"
#include "image/CGWLocker.h"
#include "imageops/ImagePixels.h"

using namespace measure_test;

namespace {

// Runs the two measuring dialogs against a document whose grey layer comes from the fixture and
// whose binary layers the tests add. Each test arranges which layer is current and which are
// selected, builds a dialog on the director, sets items and sends commands. It then reads the
// dialog's items, the module's private prefs or the director's field settings. The field settings
// are reached through static functions and the prefs through the module, so SetUp resets both
// before each test.
class MeasureSettingsDialogTest : public DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        advanced = dynamic_cast<CAdvMeasureDirector*>(director);
        // The dialogs need the derived director. A failed assertion in SetUp also keeps the test
        // body from running with a null pointer.
        ASSERT_NE(advanced, nullptr);
        TMeasurePrivatePrefs prefs;
        module->SetPrivatePrefs(&prefs);
        CAdvMeasureDirector::SetFieldSettings(TFieldMeasureSettings());
    }
    // A binary layer with a block of set pixels, on top and current; selected or not.
    CLayer* Binary(const char* name, bool selected)
    {
        Str255 title;
        CopyCStringToPascal(name, title);
        CLayer* binary = Doc()->GetLayerManager()->AddNewLayer(kMarkerLayer, 1, title, true);
        {
            // The inner block ends the lock before the layer is made current and selected.
            CGWLocker lock(binary->GetImage(), false);
            // Rows 4 to 11, byte 1 of each: at one bit per pixel that is columns 8 to 15, a block
            // of 64 pixels.
            for (long y = 4; y < 12; ++y)
                imageops::RowOf<UInt8>(*binary->GetImage(), y)[1] = 0xFF;
        }
        // Being current and being selected are separate states. The selected state is set last, so
        // it ends as the caller asked whichever layer is current.
        Doc()->GetLayerManager()->SelectLayer(binary);
        if (selected)
            binary->Select();
        else
            binary->Deselect();
        return binary;
    }
    void Current(CLayer* current) { Doc()->GetLayerManager()->SelectLayer(current); }
    static bool On(CQuorvexDLOGDirector& dialog, short item) { return dialog.GetControlValue(item) != 0; }
    static bool Enabled(CQuorvexDLOGDirector& dialog, short item) { return dialog.GetControlState(item) != 0; }

    CAdvMeasureDirector* advanced = nullptr;
};

TEST_F(MeasureSettingsDialogTest, TheObjectDialogAllowsOnlyWhatTheLayersAllow)
{
    layer->Deselect();
    {
        // No binary layer at all: neither way of measuring can be chosen.
        CMeasureObjectsDlg dialog(short(kBase + 51), advanced);
        EXPECT_FALSE(Enabled(dialog, kObjectsDirectItem));
        EXPECT_FALSE(Enabled(dialog, kObjectsMaskItem));
        EXPECT_TRUE(On(dialog, kObjectsMaskItem)) << "the direct choice moved to the mask";
        EXPECT_TRUE(On(dialog, kObjectsTopLayerItem)) << "nothing is selected";
        EXPECT_FALSE(Enabled(dialog, kObjectsAllSelectedItem));
    }
    CLayer* binary = Binary("Cells", true);
    Current(layer);
    {
        // A grey top layer and a selected binary one: directly, only all selected layers.
        CMeasureObjectsDlg dialog(short(kBase + 51), advanced);
        EXPECT_TRUE(On(dialog, kObjectsDirectItem));
        EXPECT_FALSE(Enabled(dialog, kObjectsTopLayerItem));
        EXPECT_TRUE(On(dialog, kObjectsAllSelectedItem));
        EXPECT_FALSE(Enabled(dialog, kObjectsMaskGroupItem));
        // Through a mask the top layer can be measured again.
        dialog.SetControlValue(kObjectsMaskItem, 1);
        // The command follows the new value, as after a click, and the enabled states are read
        // only after both.
        dialog.DoCommand(kBase + kMeasureChoiceCommand);
        EXPECT_TRUE(Enabled(dialog, kObjectsTopLayerItem));
        EXPECT_TRUE(Enabled(dialog, kObjectsAllSelectedItem));
        EXPECT_TRUE(Enabled(dialog, kObjectsMaskGroupItem));
        auto* popup = dynamic_cast<CLayerPopupPane*>(dialog.FindViewByID(kObjectsMaskPopupItem));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->GetSelectedLayer(), binary) << "the only binary layer";
    }
    // The reverse of the case before: the binary layer is now the current one, and no layer is
    // left selected.
    binary->Deselect();
    Current(binary);
    {
        // A binary top layer, nothing selected: directly, only the top layer.
        CMeasureObjectsDlg dialog(short(kBase + 51), advanced);
        EXPECT_TRUE(Enabled(dialog, kObjectsTopLayerItem));
        EXPECT_FALSE(Enabled(dialog, kObjectsAllSelectedItem));
        EXPECT_TRUE(On(dialog, kObjectsTopLayerItem));
    }
}

// Enters the same mask choice, edge option and smallest area twice, first ending with Cancel and
// then with OK, so the two ends can be compared.
TEST_F(MeasureSettingsDialogTest, OKInTheObjectDialogStoresItsChoiceAndCancelNothing)
{
    CLayer* mask = Binary("Mask", true);
    Current(layer);
    {
        CMeasureObjectsDlg dialog(short(kBase + 51), advanced);
        dialog.SetControlValue(kObjectsMaskItem, 1);
        dialog.DoCommand(kBase + kMeasureChoiceCommand);
        dialog.SetControlValue(kObjectsSkipEdgeItem, 1);
        dialog.SetTextItemText(kObjectsMinAreaItem, CBetterString("12.5"));
        dialog.DoCommand(kCancelCommand);
    }
    // The zeros are the defaults written by SetUp; a mask choice or the 12.5 leaking through
    // Cancel would show here.
    EXPECT_EQ(module->GetPrivatePrefs().objectMeasureFlags, 0);
    EXPECT_EQ(module->GetPrivatePrefs().minObjectArea, 0.0);
    {
        CMeasureObjectsDlg dialog(short(kBase + 51), advanced);
        dialog.SetControlValue(kObjectsMaskItem, 1);
        dialog.DoCommand(kBase + kMeasureChoiceCommand);
        dialog.SetControlValue(kObjectsAllSelectedItem, 1);
        dialog.SetControlValue(kObjectsSkipEdgeItem, 1);
        dialog.SetTextItemText(kObjectsMinAreaItem, CBetterString("12.5"));
        dialog.DoCommand(kOKCommand);
    }
    // Prefs are read again before the checks, so the values have to come through the module's own
    // reading.
    module->ReadPrivatePrefs();
    const TMeasurePrivatePrefs& prefs = module->GetPrivatePrefs();
    // The way of measuring and the choice of layers share one set of flags; skipping edge objects
    // is kept apart, in the finder's flags.
    EXPECT_EQ(prefs.objectMeasureFlags, kObjectsFromMask | kAllSelectedLayers);
    EXPECT_EQ(prefs.objectFinderFlags, 1u);
    EXPECT_EQ(prefs.minObjectArea, 12.5);
    EXPECT_EQ(prefs.maskLayerID, mask->GetLayerID());
    // The next dialog shows what was stored.
    CMeasureObjectsDlg again(short(kBase + 51), advanced);
    EXPECT_TRUE(On(again, kObjectsMaskItem));
    EXPECT_TRUE(On(again, kObjectsAllSelectedItem));
    EXPECT_TRUE(On(again, kObjectsSkipEdgeItem));
    // Compared as a number, so the check does not depend on how the dialog formats the text.
    EXPECT_EQ(dynamic_cast<CValidatedText*>(again.FindViewByID(kObjectsMinAreaItem))->GetFPValue(), 12.5);
}

TEST_F(MeasureSettingsDialogTest, TheFieldDialogStoresTheFieldSettingsThatMeasuringAgainUses)
{
    CLayer* mask = Binary("Mask", false);
    Current(layer);
    {
        MMeasureFieldDlg dialog(short(kBase + 60), advanced);
        EXPECT_TRUE(On(dialog, kFieldMaskItem)) << "the grey top layer cannot be measured directly";
        EXPECT_FALSE(Enabled(dialog, kFieldDirectItem));
        // The top layer choice is made explicitly, so that topLayerOnly below comes from the
        // dialog and not from a default.
        dialog.SetControlValue(kFieldTopLayerItem, 1);
        dialog.DoCommand(kBase + kMeasureLayersCommand);
        dialog.DoCommand(kOKCommand);
    }
    const TFieldMeasureSettings stored = CAdvMeasureDirector::GetFieldSettings();
    EXPECT_TRUE(stored.useMask);
    EXPECT_TRUE(stored.topLayerOnly);
    EXPECT_EQ(long(stored.maskLayerID), mask->GetLayerID());

    // The flag makes the following command repeat the field; mask and layer choice come from the
    // settings that OK stored.
    CAdvMeasureDirector::SetMeasureAgainField(true);
    advanced->DoCommand(kBase + kMeasureAgainCommand);
    // Fatal on failure, because the next line takes the first item of the list.
    ASSERT_EQ(director->CountMeasures(2), 1);
    EXPECT_EQ(director->GetListByTable(2)->NthItem(1)->GetName(), CBetterString("Field (mask Mask)"));
}

} // namespace
