#pragma once

// The menus of a parameter's pop-up. An input's menu inserts into its expression: the variables of the
// parameter's type, a separator when there are any, then the operators of every kind of variable present. An
// output's menu picks the variable that receives the result: "None", the variables of its type, and
// "Custom..." for a name typed in. The set-up dialog's panes and the classic pop-up items of 'DITL' panels show
// the same menus.

#include "foundation/CBetterString.h"
#include "foundation/CPtrArray.h"
#include "toolbox/ui/Menus.h"

class CParameter;
class CStringTable;
class CVariable;
class CVariableList;

class MParameterMenus {
public:
    enum : short { kInputMenuID = 15872, kOutputFixedItems = 4 };

    // A new empty menu; none fails -108.
    static MenuRef NewEmptyMenu(short menuID);
    // Appends the input items; the listed variables go to variables and the operators' insertion texts to
    // inserts when given. Answers the number of variable items.
    static long AppendInputItems(MenuRef menu, const CParameter& parameter, const CVariableList& globals,
        CPtrArray<CVariable>* variables, CStringTable* inserts);
    // Whether the globals hold a variable of any type: an input's menu is of use only then.
    static Boolean HasVariables(const CVariableList& globals);

    // The variable that the output menu's value picks from the parameter's choice list, or null.
    static CVariable* ChosenVariable(const CParameter& parameter, short value);
    // The name shown as the output's choice: the chosen variable's, else the custom name.
    static CBetterString CurrentOutputName(const CParameter& parameter, short value);
    // The name the output keeps when the dialog is saved: empty for "None" or without a choice list, else the
    // chosen variable's name or the custom name.
    static CBetterString SavedOutputName(const CParameter& parameter, short value);
    // Empties menu and fills it with the output items; the listed variables become the parameter's new choice
    // list. Answers the item to select: 1 ("None") when there is no variable of the type or no current name, the
    // variable named current, or else the last item, which then reads "Custom (<custom name>)...".
    static short BuildOutputMenu(
        MenuRef menu, CParameter& parameter, const CVariableList& globals, const CBetterString& current);
};
