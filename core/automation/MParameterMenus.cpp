/*
 * Fills the pop-up menus of a task's parameters and turns a picked output item back into a
 * variable or a name. BuildOutputMenu leaves the variables it listed in the parameter as its
 * choice list, and ChosenVariable reads that list later, so an item number has meaning only
 * against the menu built last for that parameter. CurrentOutputName and SavedOutputName both rest
 * on ChosenVariable but treat "None" differently.
 */
#include "automation/MParameterMenus.h"

#include "automation/CParameter.h"
#include "foundation/CStringTable.h"
#include "foundation/CVariable.h"
#include "foundation/CVariableList.h"
#include "foundation/Failure.h"
#include "views/DialogUtils.h"

#include <memory>

namespace {

void AppendLiteral(MenuRef menu, const CBetterString& text)
{
    Str255 item;
    text.GetPStr(item);
    BetterAppendMenu(menu, item);
}

} // namespace

MenuRef MParameterMenus::NewEmptyMenu(short menuID)
{
    MenuRef menu = NewMenu(menuID, reinterpret_cast<ConstStr255Param>("\0"));
    FailIfNull(menu);
    return menu;
}

long MParameterMenus::AppendInputItems(MenuRef menu, const CParameter& parameter, const CVariableList& globals,
    CPtrArray<CVariable>* variables, CStringTable* inserts)
{
    // Collected even when the caller wants no list, because its count decides on the separator and
    // is the result.
    CPtrArray<CVariable> listed;
    globals.AppendToMenu(menu, parameter.typeText, &listed);
    if (variables) {
        for (long index = 1; index <= listed.GetNumItems(); ++index)
            variables->Add(listed.NthItem(index));
    }
    if (listed.GetNumItems() > 0)
        AppendLiteral(menu, CBetterString("-"));
    globals.AppendOperatorsToMenu(menu, CBetterString(), inserts);
    return listed.GetNumItems();
}

Boolean MParameterMenus::HasVariables(const CVariableList& globals)
{
    return globals.GetNumItems() > 0;
}

CVariable* MParameterMenus::ChosenVariable(const CParameter& parameter, short value)
{
    CPtrArray<CVariable>* choices = parameter.GetChoices();
    // "None" and the separator take items 1 and 2, so item 3 is choice 1. With two variables
    // "Custom..." is item 6, which gives choice 4, past the end of the list, and so null.
    const long choice = long(value) - 2;
    if (!choices || choice < 1 || choice > choices->GetNumItems())
        return nullptr;
    return choices->NthItem(choice);
}

CBetterString MParameterMenus::CurrentOutputName(const CParameter& parameter, short value)
{
    CVariable* chosen = ChosenVariable(parameter, value);
    return chosen ? chosen->GetName() : parameter.customName;
}

CBetterString MParameterMenus::SavedOutputName(const CParameter& parameter, short value)
{
    // "None" must be caught here: ChosenVariable gives null for it as it does for "Custom...", and
    // CurrentOutputName would then answer the custom name.
    if (!parameter.GetChoices() || value == 1)
        return CBetterString();
    return CurrentOutputName(parameter, value);
}

short MParameterMenus::BuildOutputMenu(
    MenuRef menu, CParameter& parameter, const CVariableList& globals, const CBetterString& current)
{
    auto choices = std::make_shared<CPtrArray<CVariable>>();
    if (short count = short(CountMenuItems(menu)); count > 0)
        DeleteMenuItems(menu, 1, UInt32(count));
    AppendLiteral(menu, CBetterString("None"));
    AppendLiteral(menu, CBetterString("-"));
    globals.AppendToMenu(menu, parameter.typeText, choices.get());
    AppendLiteral(menu, CBetterString("-"));
    AppendLiteral(menu, CBetterString("Custom..."));
    parameter.SetChoices(choices);
    const long count = choices->GetNumItems();
    if (count == 0 || current.length() == 0)
        return 1;
    for (long index = 1; index <= count; ++index) {
        if (choices->NthItem(index)->GetName() == current)
            return short(index + 2);
    }
    // The current name matches no listed variable, so the last item stands for it: with two
    // variables that is item 6.
    CBetterString custom("Custom (");
    custom += parameter.customName;
    custom += ")...";
    Str255 text;
    custom.GetPStr(text);
    SetMenuItemText(menu, short(count + kOutputFixedItems), text);
    return short(count + kOutputFixedItems);
}
