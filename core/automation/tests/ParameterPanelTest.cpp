// 'DITL' panels of the Dialog Manager whose marked edit-text items become parameters: the menus put beside or in
// place of the fields, their rebuilding from the variables, saving and greying.

#include "automation/CParamList.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CStringVariable.h"
#include "foundation/CVariableList.h"

#include "MenuItems.h"
#include "app/tests/AppTestResources.h"
#include "support/FailureOf.h"
#include "toolbox/ui/Controls.h"
#include "views/DialogUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using quorvex_test::FailureOf;

namespace {

// Items 2-4: an input with a type and a default, an output of texts, a bare marker; item 5 is no marker.
const char* const kPanel = R"(
resource 'DLOG' (700) { {0, 0, 200, 400}, movableDBoxProc, invisible, noGoAway, 0, 700, "Panel", noAutoCenter };
resource 'DITL' (700) { {
    {160, 310, 180, 380}, button { enabled, "OK" };
    {20, 20, 36, 220}, editText { enabled, "$Auto/I/1/number/3" };
    {60, 20, 76, 220}, editText { enabled, "$Auto/O/2/string" };
    {100, 20, 116, 220}, editText { enabled, "$Auto" };
    {130, 20, 146, 220}, editText { enabled, "plain" };
} };
)";

// Dialog Manager item numbers count from 1 in 'DITL' order. The OK button is item 1, so the first
// field is 2; inserting an item into kPanel before the fields shifts all four numbers.
enum : short { kNumberField = 2, kOutputField = 3, kBareField = 4, kPlainField = 5 };

class ParameterPanel : public AppResourcesTest {
protected:
    static void SetUpTestSuite() { OpenResources("parameter-panel", FrameworkResourceSource("Variables.r") + kPanel); }
    void SetUp() override
    {
        AppResourcesTest::SetUp();
        dialog = GetNewDialog(700, nullptr, nullptr);
        // A fatal failure here makes gtest skip the test body but still run TearDown, which is why
        // TearDown checks dialog before disposing of it.
        ASSERT_NE(dialog, nullptr);
        params.SetTheGlobals(&globals);
    }
    void TearDown() override
    {
        // The parameters go first: they were given the address of globals and refer to items of
        // the dialog, so both still exist while the parameters are deleted.
        params.DeleteParameters();
        globals.DisposeItemsSafely();
        if (dialog)
            DisposeDialog(dialog);
    }
    std::string Text(short item)
    {
        CBetterString text;
        BetterGetIText(dialog, item, text);
        return std::string(text.View());
    }
    Rect Box(short item) { return DialogItemBox(dialog, item); }
    // A control not greyed out; an edit field without the disabled flag.
    bool Usable(short item)
    {
        ControlRef control = nullptr;
        // A menu item answers as a control and is judged by its highlight, where kControlNoPart
        // means active. An edit field gives an error here and falls through to the itemDisable bit
        // of its type, so one helper serves both kinds.
        if (GetDialogItemAsControl(dialog, item, &control) == noErr)
            return GetControlHilite(control) == kControlNoPart;
        DialogItemType type = 0;
        Handle handle = nullptr;
        Rect box {};
        GetDialogItem(dialog, item, &type, &handle, &box);
        return (type & itemDisable) == 0;
    }
    std::vector<std::string> Menu(short item) { return MenuItemTexts(GetDialogPopUpMenu(dialog, item)); }

    DialogRef dialog = nullptr;
    // Declared before params so that it is destroyed after it, since members are destroyed in
    // reverse order.
    CVariableList globals;
    CParamList params;
};

} // namespace

TEST_F(ParameterPanel, MarkedFieldsBecomeParametersWithMenus)
{
    const short items = short(CountDITL(dialog));
    params.BuildParamItems(dialog);
    // The panel has 5 items, of which 3 carry the marker, so 8 are expected. The field with plain
    // text gets no menu.
    EXPECT_EQ(CountDITL(dialog), items + 3) << "one menu for each marked field";
    ASSERT_EQ(params.GetNumItems(), 3);

    CParameter* number = params.FindByParamID(1);
    ASSERT_NE(number, nullptr);
    EXPECT_TRUE(number->IsInput());
    EXPECT_EQ(number->typeText, "number");
    EXPECT_EQ(number->itemID, kNumberField);
    EXPECT_EQ(Text(kNumberField), "3");
    const Rect field = Box(kNumberField);
    const Rect menu = Box(number->popupID);
    const short menuWidth = short(menu.right - menu.left);
    // The field and its menu share the old width up to 220. With a menu 24 wide, for example, the
    // field ends at 186 and the menu starts at 198, leaving a gap of 12.
    EXPECT_EQ(field.right, 220 - menuWidth - 10) << "the field makes room for its menu";
    EXPECT_EQ(menu.left, 220 - menuWidth + 2);
    EXPECT_EQ(menu.top, 20 - 3);
    EXPECT_FALSE(Usable(number->popupID)) << "no variables to offer";

    CParameter* output = params.FindByParamID(2);
    ASSERT_NE(output, nullptr);
    EXPECT_FALSE(output->IsInput());
    // An output is chosen and not typed, so its menu takes over the field's rectangle, from 20 to
    // 220, instead of shrinking it.
    EXPECT_EQ(Box(output->popupID).left, 20);
    EXPECT_EQ(Box(output->popupID).top, 60);
    EXPECT_EQ(Box(output->popupID).right, 220);
    EXPECT_FALSE(Usable(kOutputField)) << "the menu takes the field's place";
    // With no variables the section between the two dividers is empty. The menu is greyed although
    // "None" and "Custom..." are still listed.
    EXPECT_EQ(Menu(output->popupID), (std::vector<std::string> { "None", "-", "-", "Custom..." }));
    EXPECT_FALSE(Usable(output->popupID));

    // A bare marker is an input numbered after its item, without a type; an empty default stays empty.
    CParameter* bare = params.FindByParamID(kBareField);
    // The marker "$Auto" gives no number, so the parameter's ID is its item number, 4. This is why
    // kBareField can be passed to FindByParamID.
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->IsInput());
    EXPECT_EQ(bare->typeText, "");
    EXPECT_EQ(Text(kBareField), "");
    EXPECT_EQ(Text(kPlainField), "plain");
}

TEST_F(ParameterPanel, MenusFollowTheVariablesAndSavingKeepsTheChoices)
{
    // This stands for a choice stored before the panel is opened. The marker "$Auto/O/2/string"
    // has the same ID, so building must take up this parameter and keep its "Label".
    auto* kept = new CParameter(2);
    kept->direction = kParamOutput;
    kept->valueText = "Label";
    params.Add(kept);
    params.BuildParamItems(dialog);
    // One number and one string are added after the menus exist. UpdatePopups has to fill the
    // menus, and each typed menu must leave one of the two out.
    globals.Add(new CFloatVariable(CBetterString("Area"), kVarOwnedByDocument, 0.0));
    globals.Add(new CStringVariable(CBetterString("Label"), kVarOwnedByDocument, CBetterString()));
    params.UpdatePopups(dialog);

    CParameter* number = params.FindByParamID(1);
    const std::vector<std::string> inputs = Menu(number->popupID);
    ASSERT_GE(inputs.size(), 3u);
    EXPECT_EQ(inputs[0], "Area (number)") << "only the variables of the input's type";
    EXPECT_EQ(inputs[1], "-");
    EXPECT_TRUE(Usable(number->popupID));
    EXPECT_EQ(Menu(params.FindByParamID(kBareField)->popupID)[1], "Label (string)")
        << "an input of any type lists every variable";

    CParameter* output = params.FindByParamID(2);
    EXPECT_EQ(Menu(output->popupID), (std::vector<std::string> { "None", "-", "Label (string)", "-", "Custom..." }));
    // Menu values count from 1: "None" is 1, the divider 2 and "Label (string)" 3.
    EXPECT_EQ(GetItemValue(dialog, output->popupID), 3) << "the stored name is chosen";
    EXPECT_TRUE(Usable(output->popupID));

    BetterSetIText(dialog, kNumberField, CBetterString("Area*2"));
    params.SaveParamItems(dialog);
    EXPECT_EQ(number->valueText, "Area*2");
    EXPECT_EQ(output->valueText, "Label");
    params.UpdatePopups(dialog);
    // The value is set after UpdatePopups because the update chooses the stored name again and
    // would undo it. Item 1 is "None", which is saved as an empty text.
    SetItemValue(dialog, output->popupID, 1);
    params.SaveParamItems(dialog);
    EXPECT_EQ(output->valueText, "");
    EXPECT_EQ(output->GetChoices(), nullptr);
}

TEST_F(ParameterPanel, DisabledParametersAreGreyedOut)
{
    params.BuildParamItems(dialog);
    // The number gives the input's menu something to offer, so its greying below can only come
    // from the disabled parameter. The output wants a string and still has nothing.
    globals.Add(new CFloatVariable(CBetterString("Area"), kVarOwnedByDocument, 0.0));
    params.UpdatePopups(dialog);
    CParameter* number = params.FindByParamID(1);
    CParameter* output = params.FindByParamID(2);

    params.EnableParam(dialog, 1, false);
    EXPECT_EQ(number->enabled, 0);
    EXPECT_FALSE(Usable(number->popupID));
    EXPECT_FALSE(Usable(kNumberField));
    params.UpdatePopups(dialog);
    EXPECT_FALSE(Usable(number->popupID)) << "a disabled parameter's menu stays greyed out";
    params.EnableParam(dialog, 1, true);
    EXPECT_TRUE(Usable(number->popupID));
    EXPECT_TRUE(Usable(kNumberField));

    // An output with no text variable to choose stays greyed out.
    params.EnableParam(dialog, 2, true);
    EXPECT_FALSE(Usable(output->popupID));
    // No parameter has the ID 7. There is nothing to compare afterwards; the call only has to
    // return without a failure.
    params.EnableParam(dialog, 7, false);
}

TEST_F(ParameterPanel, WithoutGlobalsTheMenusCannotBeBuilt)
{
    params.SetTheGlobals(nullptr);
    // Building needs the variable list to fill the menus, so without one it must fail with this
    // code instead of making empty menus.
    EXPECT_EQ(FailureOf([&] { params.BuildParamItems(dialog); }), 1037);
}
