/*
 * Edits a clone of a saved state through a table of strategies, where a ticked row means that the
 * clone holds that strategy's state. The constructor fills the table first, then ticks the rows
 * the clone already has, and starts listening to the table last. From then on a tick goes through
 * ProviderChanged to UpdateStates and on to the description. The typed name, the F key and the
 * confirm flag wait in their items until UpdateStateSaver copies them into the clone. Row n,
 * offered[n - 1] and names[n - 1] belong together, so all three must grow in step.
 */
#include "SS_StateDialog.h"

#include "CBetterTickTable.h"
#include "SS_Module.h"

#include "controls/CTable.h"
#include "foundation/CArray.h"
#include "foundation/CBetterString.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "plugin-host/MState.h"
#include "plugin-host/MStateSaver.h"
#include "plugin-host/MStateSaverManager.h"
#include "plugin-host/MStateStrategy.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CAbstractText.h"
#include "views/CPane.h"
#include "views/CScrollPane.h"
#include "views/CWindow.h"

#include <algorithm>
#include <string>

namespace {

enum : long { kOK = 100 };

std::string Text(const CBetterString& text)
{
    return std::string(text.View());
}

// The description without its last phrase (after its last ", " or " and "), ended by an ellipsis; false when it
// has a single phrase left.
bool WithoutLastPhrase(CBetterString& description)
{
    // The ellipsis is one byte in Mac Roman, so a single char is enough.
    constexpr char kEllipsis = char(0xC9);
    const std::string shortened = std::string(", ") + kEllipsis;
    std::string text = Text(description);
    // The ending of an earlier call goes first. Otherwise its own ", " would be found as the last
    // one, the text would come back unchanged and the loop in UpdateDescription would not end.
    if (text.ends_with(shortened))
        text.resize(text.size() - shortened.size());
    const size_t comma = text.rfind(", ");
    const size_t conjunction = text.rfind(" and ");
    size_t cut = comma;
    // The later separator wins: "Filter, shutter and stage." is cut at " and ", and the next call
    // cuts what is left at its comma.
    if (cut == std::string::npos || (conjunction != std::string::npos && conjunction > cut))
        cut = conjunction;
    if (cut == std::string::npos || cut == 0)
        return false;
    description = CBetterString((text.substr(0, cut) + shortened).c_str());
    return true;
}

} // namespace

SS_StateDialog::SS_StateDialog(short dialogID, MStateSaver* state, CDirectorOwner* owner)
    : CQuorvexDLOGDirector(dialogID, owner, gModule->GetPlugIn(), gModule->GetClassRegistry())
{
    auto rows = std::make_unique<CArray>(long(sizeof(CBetterString*)));
    // The item still holds the dialog's own text here; UpdateDescription shows it again whenever
    // the state's description is empty.
    GetTextItemText(kDescriptionItem, defaultDescription);
    document = gModule->FrontDocument();
    if (MStateSaverManager* manager = MStateSaverManager::sStateSaver) {
        for (long n = 1; n <= manager->GetNumItems(); ++n) {
            MStateStrategy* strategy = manager->NthItem(n);
            QX_ASSERT(strategy);
            if (!strategy->IsStateValidInContext())
                continue;
            // The array holds only pointers, so each string has its own allocation, which stays in
            // place when the vector grows.
            names.push_back(std::make_unique<CBetterString>(strategy->GetName()));
            CBetterString* name = names.back().get();
            rows->Add(&name);
            offered.push_back(strategy);
        }
    }
    table = dynamic_cast<CBetterTickTable*>(ItemView(kTableItem, paramErr));
    QX_ASSERT(table);
    // The scroll pane scrolls the table: its bar, arrows and the wheel follow the rows.
    if (auto* scroller = dynamic_cast<CScrollPane*>(ItemView(kScrollItem, paramErr))) {
        scroller->InstallPanorama(table);
        table->FitToEnclosure(true, true);
    }
    table->SetArray(rows.release(), true);
    if (state)
        SetupFromState(*state);
    else
        SetupNewState();
    // Listening starts after the setup, so the ticks made there are not taken for the user's; the
    // description is therefore brought up to date by hand.
    DependUpon(table);
    UpdateDescription();
}

SS_StateDialog::~SS_StateDialog() = default;

// The dialog keeps ownership, so the pointer is good only as long as the dialog lives.
MStateSaver* SS_StateDialog::GetStateSaver() const
{
    QX_ASSERT(workingCopy);
    return workingCopy.get();
}

bool SS_StateDialog::IsTicked(short row) const
{
    return table->IsSelected(Point { short(row - 1), 0 });
}

void SS_StateDialog::SetupFromState(MStateSaver& state)
{
    workingCopy.reset(state.Clone());
    SetTextItemText(kNameItem, workingCopy->GetName());
    const char keyCode = workingCopy->GetFlag();
    if (keyCode != 0) {
        SetTextItemText(kFKeyItem, CBetterString(long(gModule->FindFKeyIndex(keyCode))));
        SetControlValue(kFKeyBox, 1);
    } else {
        // Offers the lowest F key without a state: with F1 and F2 in use it shows 3. When all are
        // in use it shows the last one, and the box stays off either way.
        short free = SS_Module::kFunctionKeys;
        for (short n = 1; n <= SS_Module::kFunctionKeys; ++n) {
            if (gModule->FindStateByFunctionKey(SS_Module::FKeyCode(n)) == 0) {
                free = n;
                break;
            }
        }
        SetTextItemText(kFKeyItem, CBetterString(long(free)));
        SetControlValue(kFKeyBox, 0);
    }
    UpdateFKeyItem();
    // Without this flag, the first tick on a dialog that already listens would run UpdateStates,
    // which would remove every offered state whose row is not ticked yet.
    ticking = true;
    for (long n = 1; n <= workingCopy->CountStates(); ++n) {
        // A state whose strategy is not offered has no row. It stays in the copy, since the
        // updates go through the offered strategies alone.
        const short row = StrategyExists(workingCopy->GetState(n)->GetName());
        if (row > 0)
            table->SelectCell(Point { short(row - 1), 0 }, true, true);
    }
    ticking = false;
    SetControlValue(kConfirmBox, workingCopy->GetSecondFlag() ? 1 : 0);
    Str255 title;
    workingCopy->GetName().GetPStr(title);
    if (itsWindow)
        itsWindow->SetTitle(title);
}

void SS_StateDialog::SetupNewState()
{
    CBetterString base;
    GetTextItemText(kNameItem, base);
    CBetterString name = base;
    for (long number = 2; gModule->FindStateByName(name) != 0; ++number) {
        // Starting again from the base gives "State 2", then "State 3", and not "State 2 3".
        name = base;
        name += " ";
        name += number;
    }
    MStateSaver fresh(name, 0);
    SetupFromState(fresh);
    newState = true;
}

short SS_StateDialog::StrategyExists(const CBetterString& name) const
{
    for (size_t n = 0; n < offered.size(); ++n) {
        if (offered[n]->GetName().View() == name.View())
            return short(n + 1);
    }
    return 0;
}

// Touches only the rows that differ from the copy, so a state that stays ticked keeps the values
// it was captured with.
void SS_StateDialog::UpdateStates()
{
    for (size_t n = 0; n < offered.size(); ++n) {
        const CBetterString& name = offered[n]->GetName();
        const bool ticked = IsTicked(short(n + 1));
        const bool present = workingCopy->HasState(name);
        if (!ticked && present)
            workingCopy->RemoveState(name);
        else if (ticked && !present)
            workingCopy->AddState(*offered[n], document);
    }
}

// Unlike UpdateStates, this drops the states of all offered strategies and captures the ticked
// ones anew, so their old values are lost.
void SS_StateDialog::UpdateStateToCurrentValues()
{
    for (size_t n = 0; n < offered.size(); ++n) {
        const CBetterString& name = offered[n]->GetName();
        if (workingCopy->HasState(name))
            workingCopy->RemoveState(name);
        if (IsTicked(short(n + 1)))
            workingCopy->AddState(*offered[n], document);
    }
    UpdateDescription();
}

void SS_StateDialog::UpdateStateSaver()
{
    CBetterString name;
    GetTextItemText(kNameItem, name);
    workingCopy->SetName(name);
    char keyCode = 0;
    if (GetControlValue(kFKeyBox)) {
        CBetterString number;
        GetTextItemText(kFKeyItem, number);
        const std::string digits = Text(number);
        // One or two digits and nothing else, so std::stoi cannot throw. "10" gives the code of
        // F10, while "16" passes this test but gets code 0 from FKeyCode, which means no key.
        if (!digits.empty() && digits.size() <= 2 && digits.find_first_not_of("0123456789") == std::string::npos)
            keyCode = SS_Module::FKeyCode(short(std::stoi(digits)));
    }
    workingCopy->SetFlag(keyCode);
    workingCopy->SetSecondFlag(GetControlValue(kConfirmBox) ? 1 : 0);
}

void SS_StateDialog::UpdateDescription()
{
    CBetterString description = workingCopy->GetDescription();
    SetTextItemText(kDescriptionItem, description.length() > 0 ? description : defaultDescription);
    // A state of many devices is told phrase by phrase up to what its box shows, ending in an ellipsis, rather
    // than cut off in the middle of a line.
    auto* box = dynamic_cast<CPane*>(ItemView(kDescriptionItem, paramErr));
    CAbstractText* text = ItemText(kDescriptionItem);
    auto overflows = [&] {
        LongRect frame;
        box->GetFrame(&frame);
        return text->GetHeight(1, text->GetNumLines()) > frame.bottom - frame.top;
    };
    // Each round sets the shorter text before it is measured again. The loop ends when the text
    // fits or one phrase is left; an empty description stops at once, so the default text stays
    // whole.
    while (box && overflows() && WithoutLastPhrase(description))
        SetTextItemText(kDescriptionItem, description);
}

void SS_StateDialog::SelectAllStates()
{
    table->TickAll();
}

void SS_StateDialog::DeselectAllStates()
{
    table->UntickAll();
}

void SS_StateDialog::UpdateFKeyItem()
{
    SetControlState(kFKeyItem, GetControlValue(kFKeyBox) != 0);
}

void SS_StateDialog::DoCommand(long command)
{
    switch (command) {
    case kFKeyClicked:
        UpdateFKeyItem();
        return;
    case kTickAll:
        SelectAllStates();
        return;
    case kUntickAll:
        DeselectAllStates();
        return;
    case kRecapture:
        UpdateStateToCurrentValues();
        return;
    // The fields are copied first, and then the command goes on to the base class like any other;
    // the cases above end here.
    case kOK:
        UpdateStateSaver();
        break;
    default:
        break;
    }
    CQuorvexDLOGDirector::DoCommand(command);
}

Boolean SS_StateDialog::Validate()
{
    if (!CQuorvexDLOGDirector::Validate())
        return false;
    // An edited state is expected to find its own name in the list, so only a new one is checked.
    if (!newState)
        return true;
    CBetterString name;
    GetTextItemText(kNameItem, name);
    if (gModule->FindStateByName(name) == 0)
        return true;
    Str255 text;
    name.GetPStr(text);
    ParamText(text, nullptr, nullptr, nullptr);
    StopAlert(kNameTakenAlert, nullptr);
    return false;
}

void SS_StateDialog::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (provider == table && reason == kTableSelectionChanged) {
        if (!ticking) {
            UpdateStates();
            UpdateDescription();
        }
        return;
    }
    CQuorvexDLOGDirector::ProviderChanged(provider, reason, info);
}
