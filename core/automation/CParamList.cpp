/*
 * Keeps a task's parameters and takes them through two separate cycles. For a run, MakeTokenLists
 * tokenises each enabled parameter's valueText, MakeTempVars evaluates it into a result variable
 * that the getters and setters reach by parameter ID, and KillTempVars and KillTokenLists undo
 * this. For a set-up panel, BuildParamItems finds marker texts in edit fields and adds popups,
 * UpdatePopups fills their menus, and SaveParamItems writes the choices back to valueText, which
 * the next run reads. Both cycles share the global variable list and the enabled flag.
 */
#include "automation/CParamList.h"

#include "automation/AutomationRunner.h"
#include "automation/MTraceView.h"
#include "foundation/CEvaluator.h"
#include "foundation/CVariable.h"
#include "foundation/CVariableList.h"
#include "foundation/Failure.h"

#include "automation/MParameterMenus.h"
#include "foundation/FailureReporting.h"
#include "toolbox/storage/Resources.h"
#include "views/DialogUtils.h"

#include <cstdio>
#include <new>

namespace {

// Without a trace view the report is dropped, but callers still return the status, so errors stop
// a run either way.
void Report(MTraceView* trace, short message, short severity, const CBetterString& first, const CBetterString& second)
{
    if (trace)
        trace->ReportProblem(message, severity, CParamList::Abbreviate(first), CParamList::Abbreviate(second), 0, 0);
}

} // namespace

CParamList::CParamList(CVariableList* globals)
    : itsGlobals(globals)
{
}

// The base starts empty and AppendCopies fills it with new CParameter objects, because each list
// deletes its own parameters. The globals list is shared, not copied.
CParamList::CParamList(const CParamList& other)
    : CPtrArray<CParameter>()
    , itsGlobals(other.itsGlobals)
{
    AppendCopies(other);
}

CParamList& CParamList::operator=(const CParamList& other)
{
    // Without this test, a self-assignment would delete the parameters before they could be
    // copied.
    if (this == &other)
        return *this;
    DeleteParameters();
    AppendCopies(other);
    itsGlobals = other.itsGlobals;
    return *this;
}

void CParamList::AppendCopies(const CParamList& other)
{
    for (long index = 1; index <= other.GetNumItems(); ++index) {
        auto* copy = new (std::nothrow) CParameter(*other.NthItem(index));
        FailIfNull(copy);
        Add(copy);
    }
}

void CParamList::DeleteParameters()
{
    // Each parameter leaves the list before it is deleted, so the list never holds a pointer to a
    // dead object.
    while (long count = GetNumItems()) {
        CParameter* parameter = NthItem(count);
        DeleteItem(count);
        delete parameter;
    }
}

CParameter* CParamList::FindByParamID(short id) const
{
    return FindFirst([id](const CParameter& p) { return p.paramID == id; });
}

CParameter* CParamList::FindByItemID(short id) const
{
    return FindFirst([id](const CParameter& p) { return p.itemID == id; });
}

CParameter* CParamList::FindByPopupID(short id) const
{
    return FindFirst([id](const CParameter& p) { return p.popupID == id; });
}

// Answers null both for an unknown ID and for a parameter without a result, such as one that was
// disabled when MakeTempVars ran. The setters then do nothing and the getters answer their
// default.
CVariable* CParamList::ExtractVariable(short id) const
{
    CParameter* parameter = FindByParamID(id);
    return parameter ? parameter->GetResult() : nullptr;
}

void CParamList::SetParamFloat(short id, float value)
{
    // The assignment goes to the result variable itself. For an output parameter that is the
    // global found by MakeTempVars, so the new value is seen by everything else that uses this
    // global.
    if (CVariable* variable = ExtractVariable(id))
        *variable = double(value);
}

void CParamList::SetParamString(short id, const CBetterString& value)
{
    if (CVariable* variable = ExtractVariable(id))
        *variable = value;
}

float CParamList::GetParamFloat(short id, float defaultValue) const
{
    CVariable* variable = ExtractVariable(id);
    return variable ? variable->GetAsFloat() : defaultValue;
}

CBetterString CParamList::GetParamString(short id, const CBetterString& defaultValue) const
{
    CVariable* variable = ExtractVariable(id);
    return variable ? variable->GetAsCString() : defaultValue;
}

short CParamList::MakeTokenLists(MTraceView* trace)
{
    for (long index = 1; index <= GetNumItems(); ++index) {
        CParameter* parameter = NthItem(index);
        if (!parameter->enabled)
            continue;
        auto evaluator = std::make_shared<CEvaluator>(itsGlobals);
        parameter->SetEvaluator(evaluator);
        const short status = evaluator->Tokenise(parameter->valueText);
        // Text that could only be read as text is still usable, so it earns a warning and the loop
        // goes on. Any other nonzero status ends the loop at once and leaves the later parameters
        // untokenised.
        if (status == kEvalReadAsText) {
            Report(trace, status, kTraceSeverityWarning, parameter->valueText, evaluator->GetLastName());
        } else if (status != 0) {
            Report(trace, status, kTraceSeverityError, parameter->valueText, evaluator->GetLastName());
            return status;
        }
    }
    return 0;
}

short CParamList::MakeTempVars(const CBetterString& taskName, MTraceView* trace)
{
    // These are static members, so the setting applies to all variables and stays in force after
    // this method returns.
    CVariable::floatPrecision = 6;
    CVariable::fpFormatType = 0;
    short status = 0;
    for (long index = 1; index <= GetNumItems() && status == 0; ++index) {
        CParameter* parameter = NthItem(index);
        // Old results go even for disabled parameters, so that ExtractVariable cannot answer a
        // value from an earlier run. The loop ends at the first error, and parameters after it are
        // not reached.
        parameter->ClearResult();
        if (!parameter->enabled)
            continue;
        if (CEvaluator* evaluator = parameter->GetEvaluator()) {
            CVariable* result = nullptr;
            status = evaluator->Evaluate(result);
            parameter->SetResult(result);
            if (status != 0)
                Report(trace, status, kTraceSeverityError, parameter->valueText, evaluator->GetLastName());
        }
        if (status != 0 || parameter->direction != kParamOutput)
            continue;
        CVariable* variable = parameter->GetResult();
        // An output must name an existing global, since a temporary would be lost after the run.
        // Empty text is allowed and simply leaves the output without a target.
        const bool inGlobals = variable && itsGlobals && itsGlobals->Includes(variable);
        if (!inGlobals && parameter->valueText.length() > 0) {
            Report(trace, kEvalUnknownName, kTraceSeverityError, parameter->valueText, parameter->valueText);
            status = kEvalUnknownName;
        } else if (variable && !variable->IsOutputLocked()) {
            variable->SetOutputLock(taskName);
        } else if (variable) {
            // Two outputs may not write to one variable. If parameters 1 and 2 both name the same
            // global, 1 locks it under taskName and 2 ends here, reported with the lock's holder.
            Report(trace, kParamOutputClaimed, kTraceSeverityError, variable->GetName(), variable->GetLockHolder());
            // Forgetting the variable keeps KillTempVars from releasing a lock that this parameter
            // never obtained.
            parameter->ClearResult();
            status = kParamOutputClaimed;
        }
    }
    return status;
}

void CParamList::KillTempVars()
{
    for (long index = 1; index <= GetNumItems(); ++index) {
        CParameter* parameter = NthItem(index);
        CVariable* result = parameter->GetResult();
        if (!result)
            continue;
        // Results owned by the caller are temporaries and are dropped. Other results belong
        // elsewhere, so they stay, and an output only gives up the lock that MakeTempVars set.
        if (result->GetOwner() == kVarOwnedByCaller)
            parameter->ClearResult();
        else if (parameter->direction == kParamOutput)
            result->ClearOutputLock();
    }
}

void CParamList::KillTokenLists()
{
    for (long index = 1; index <= GetNumItems(); ++index) {
        CParameter* parameter = NthItem(index);
        // Only inputs lose their evaluator; outputs keep theirs until MakeTokenLists replaces it.
        if (parameter->direction == kParamInput)
            parameter->SetEvaluator(nullptr);
    }
}

CBetterString CParamList::Abbreviate(const CBetterString& text)
{
    // The limit counts the text without the dots, so a shortened result is three characters longer
    // than kLongestShownText.
    const std::string_view view = text.View();
    if (view.size() <= kLongestShownText)
        return text;
    CBetterString cut;
    cut.SetFromPtr(view.data(), kLongestShownText);
    cut += "...";
    return cut;
}

Boolean CParamList::IsEmptyQuotes(const CBetterString& text)
{
    return text.View() == "\"\"" || text.View() == "''";
}

Boolean CParamList::ReadParamMarker(const CBetterString& text, short item, CBetterString& defaultText, Boolean* existed)
{
    if (!text.StartsWith(CBetterString("$Auto")))
        return false;
    // Every field has its width: an item text is outside data and may be longer than any buffer here.
    char direction = 'I';
    short id = item;
    char type[256] = "";
    char fallback[256] = "";
    // The marker reads $Auto/direction/ID/type/default, and fields may be missing from the end.
    // "$Auto/O/3/number/12" gives output parameter 3 with default 12, while a bare "$Auto" gives
    // an input whose ID is the item number. The width 255 leaves room for the terminating zero in
    // the 256-byte buffers.
    const int read = std::sscanf(text, "$Auto/%1c/%hd/%255[^/]/%255[^/]", &direction, &id, type, fallback);
    if (read < 1)
        direction = 'I';
    if (read < 2)
        id = item;
    // A string parameter without a default starts as a pair of quotes, which AddInputPopup
    // recognises in order to put the cursor between them.
    defaultText = read >= 4 ? fallback : (std::string_view(type) == "string" ? "\"\"" : "");
    CParameter* parameter = FindByParamID(id);
    if (existed)
        *existed = parameter != nullptr;
    if (!parameter) {
        parameter = new (std::nothrow) CParameter(id);
        FailIfNull(parameter);
        Add(parameter);
    }
    // A known parameter is tied to the new panel's item but keeps its valueText, which is how
    // saved settings survive reopening the panel.
    parameter->typeText = type;
    parameter->itemID = item;
    parameter->direction = direction == 'I' ? kParamInput : kParamOutput;
    return true;
}

// ---- 'DITL' panels -------------------------------------------------------------------------------------------

namespace {

enum : short { kOutputPopupList = 9504, kInputPopupList = 9505, kInputPopupGap = 10 };
const short kInactiveHilite = 255;

// Appends the one item of a 'DITL' and answers its number.
short AppendPopupItem(DialogRef dialog, short ditlID)
{
    Handle items = GetResource('DITL', ditlID);
    FailIfNoResource(items);
    AppendDITL(dialog, items, overlayDITL);
    return short(CountDITL(dialog));
}

Boolean IsItemOf(DialogRef dialog, short item)
{
    // Item numbers start at 1, so this also rejects an ID of 0.
    return item >= 1 && item <= CountDITL(dialog);
}

// Greys a control out or back in; an edit field, which is no control here, takes its item's disabled flag, and
// its whole text is selected when it comes back.
void SetItemUsable(DialogRef dialog, short item, Boolean usable)
{
    ControlRef control = nullptr;
    if (GetDialogItemAsControl(dialog, item, &control) == noErr) {
        HiliteControl(control, usable ? ControlPartCode(kControlNoPart) : ControlPartCode(kInactiveHilite));
        return;
    }
    DialogItemType type = 0;
    Handle handle = nullptr;
    Rect box {};
    GetDialogItem(dialog, item, &type, &handle, &box);
    // Handle and box are written back as they were read; only the disabled bit changes.
    SetDialogItem(dialog, item, DialogItemType(usable ? type & ~itemDisable : type | itemDisable), handle, &box);
    if (usable)
        SelectDialogItemText(dialog, item, 0, 32767);
}

} // namespace

// The panel methods cannot work without a globals list, whereas MakeTempVars accepts a null one.
CVariableList& CParamList::Globals() const
{
    CVariableList* theGlobals = itsGlobals;
    QX_ASSERT(theGlobals);
    return *theGlobals;
}

void CParamList::BuildParamItems(DialogRef dialog)
{
    // The count is taken once and the loop runs downwards, so it never meets the popups it
    // appends. In a dialog of 8 items, the first popup becomes item 9 and the next item 10.
    for (short item = short(CountDITL(dialog)); item >= 1; --item) {
        DialogItemType type = 0;
        Handle handle = nullptr;
        Rect box {};
        GetDialogItem(dialog, item, &type, &handle, &box);
        // The disabled bit is masked out so that a disabled edit field is still recognised.
        if ((type & ~itemDisable) != editText)
            continue;
        CBetterString text;
        BetterGetIText(dialog, item, text);
        CBetterString defaultText;
        Boolean existed = false;
        if (!ReadParamMarker(text, item, defaultText, &existed))
            continue;
        // This cannot be null, because ReadParamMarker has just stored the item number in a
        // parameter.
        CParameter* parameter = FindByItemID(item);
        if (parameter->IsInput())
            AddInputPopup(dialog, *parameter, existed ? parameter->valueText : defaultText);
        else
            AddOutputPopup(dialog, *parameter);
    }
    UpdatePopups(dialog);
}

void CParamList::AddInputPopup(DialogRef dialog, CParameter& parameter, const CBetterString& text)
{
    const short field = parameter.itemID;
    const Rect box = DialogItemBox(dialog, field);
    const short popup = AppendPopupItem(dialog, kInputPopupList);
    parameter.popupID = popup;
    const Rect popupBox = DialogItemBox(dialog, popup);
    const short popupWidth = short(popupBox.right - popupBox.left);
    // The field is narrowed to make room at its right end. A field from 20 to 220 with a popup 24
    // wide shrinks to 166 and ends at 186, and the popup starts at 198.
    SizeDialogItem(
        dialog, field, short(box.right - box.left - popupWidth - kInputPopupGap), short(box.bottom - box.top));
    MoveDialogItem(dialog, popup, short(box.right - popupWidth + 2), short(box.top - 3));
    if (!IsItemOf(dialog, field))
        return;
    parameter.valueText = text;
    BetterSetIText(dialog, field, text);
    if (IsEmptyQuotes(text))
        SelectDialogItemText(dialog, field, 1, 1);
    else
        SelectDialogItemText(dialog, field, 0, 32767);
}

void CParamList::AddOutputPopup(DialogRef dialog, CParameter& parameter)
{
    const short field = parameter.itemID;
    const Rect box = DialogItemBox(dialog, field);
    const short popup = AppendPopupItem(dialog, kOutputPopupList);
    parameter.popupID = popup;
    DetachDialogPopup(dialog, popup);
    const Rect popupBox = DialogItemBox(dialog, popup);
    // The popup takes over the field's place and width but keeps its own height. The field stays
    // in the dialog, hidden and disabled, so the item numbers do not shift.
    MoveDialogItem(dialog, popup, box.left, box.top);
    SizeDialogItem(dialog, popup, short(box.right - box.left), short(popupBox.bottom - popupBox.top));
    HideDialogItem(dialog, field);
    SetItemUsable(dialog, field, false);
    parameter.SetChoices(nullptr);
    // The saved name is kept here while the panel is open, and SaveParamItems clears it again.
    parameter.customName = parameter.valueText;
}

void CParamList::UpdatePopups(DialogRef dialog)
{
    CVariableList& globals = Globals();
    for (long index = 1; index <= GetNumItems(); ++index) {
        CParameter& parameter = *NthItem(index);
        if (!IsItemOf(dialog, parameter.popupID))
            continue;
        MenuRef menu = GetDialogPopUpMenu(dialog, parameter.popupID);
        if (!menu)
            continue;
        Boolean usable = false;
        if (parameter.IsInput()) {
            if (short count = short(CountMenuItems(menu)); count > 0)
                DeleteMenuItems(menu, 1, UInt32(count));
            SetMenuID(menu, MParameterMenus::kInputMenuID);
            MParameterMenus::AppendInputItems(menu, parameter, globals, parameter.GetChoices(), nullptr);
            BetterSetCtlMax(dialog, parameter.popupID, short(CountMenuItems(menu)));
            usable = MParameterMenus::HasVariables(globals);
        } else {
            // The popup's value is an item number in the old menu, so the current name must be
            // worked out before BuildOutputMenu changes the items.
            const short shown = short(GetItemValue(dialog, parameter.popupID));
            const CBetterString current = MParameterMenus::CurrentOutputName(parameter, shown);
            const short value = MParameterMenus::BuildOutputMenu(menu, parameter, globals, current);
            // The maximum has to be raised before the value is set, because a control limits its
            // value to its maximum.
            BetterSetCtlMax(dialog, parameter.popupID, short(CountMenuItems(menu)));
            SetItemValue(dialog, parameter.popupID, value);
            usable = parameter.GetChoices()->GetNumItems() > 0;
        }
        // A popup with nothing to choose stays grey even when its parameter is enabled.
        SetItemUsable(dialog, parameter.popupID, usable && parameter.enabled != 0);
    }
}

void CParamList::SaveParamItems(DialogRef dialog)
{
    for (long index = 1; index <= GetNumItems(); ++index) {
        CParameter& parameter = *NthItem(index);
        if (parameter.IsInput()) {
            if (IsItemOf(dialog, parameter.itemID))
                BetterGetIText(dialog, parameter.itemID, parameter.valueText);
            continue;
        }
        if (!IsItemOf(dialog, parameter.popupID))
            continue;
        // The name must be fetched before the two lines below, since SavedOutputName works from
        // the parameter whose choices and custom name they clear.
        parameter.valueText
            = MParameterMenus::SavedOutputName(parameter, short(GetItemValue(dialog, parameter.popupID)));
        parameter.SetChoices(nullptr);
        parameter.customName = CBetterString();
    }
}

void CParamList::EnableParam(DialogRef dialog, short id, Boolean state)
{
    CParameter* parameter = FindByParamID(id);
    if (!parameter)
        return;
    // The flag matters beyond the panel: MakeTokenLists and MakeTempVars skip a disabled
    // parameter. It is set even when the dialog has no item for the parameter.
    parameter->enabled = state ? 1 : 0;
    if (!parameter->IsInput()) {
        CPtrArray<CVariable>* choices = parameter->GetChoices();
        // Null choices mean that the menu has not been built yet, so only an existing but empty
        // list keeps the popup grey.
        if (IsItemOf(dialog, parameter->popupID))
            SetItemUsable(dialog, parameter->popupID, state && (!choices || choices->GetNumItems() > 0));
        return;
    }
    const bool field = IsItemOf(dialog, parameter->itemID);
    const bool popup = IsItemOf(dialog, parameter->popupID);
    if (field)
        SetItemUsable(dialog, parameter->itemID, state);
    // The edit field follows state alone, since a value can be typed without variables, but the
    // popup also needs variables to offer.
    if (popup)
        SetItemUsable(dialog, parameter->popupID, state && MParameterMenus::HasVariables(Globals()));
}
