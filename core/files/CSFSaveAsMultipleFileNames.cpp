/*
 * Edits a set of naming rules in mInfo, a working copy that callers set with SetInfo and fetch
 * with GetInfo. Tables pair each item with a member of the rules, so that StructureToDialog and
 * DialogToStructure are loops over the same entries in opposite directions. A click on a switch or
 * a change of text reads the dialog into mInfo, and UpdateDialog then refreshes the enabling, the
 * example name and the OK button. itsIgnoreCount is raised while the code itself writes to the
 * items.
 */
#include "files/CSFSaveAsMultipleFileNames.h"

#include "controls/CDialog.h"
#include "controls/CValidatedText.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CException.h"
#include "foundation/ScopeGuard.h"
#include "views/CView.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

using Info = CSFSaveMultipleFileInfo;
using Dialog = CSFSaveAsMultipleFileNames;

// Ties a switch to the flag it edits. DoCommand finds the entry by its place in the table, so a
// new switch needs a command number that matches its position.
struct Switch {
    short item;
    bool Info::*field;
};

// In the order of their commands, 1039 to 1047.
constexpr Switch kSwitches[] = {
    { Dialog::kUseBaseNameItem, &Info::useBaseName },
    { Dialog::kUseLayerNameItem, &Info::useLayerName },
    { Dialog::kUseNumberItem, &Info::useNumber },
    { Dialog::kByPositionItem, &Info::numberByPosition },
    { Dialog::kByStartAndStepItem, &Info::numberByStartAndStep },
    { Dialog::kPadItem, &Info::padWithZeros },
    { Dialog::kUseSuffixItem, &Info::useSuffix },
    { Dialog::kSelectedOnlyItem, &Info::selectedLayersOnly },
    { Dialog::kDosNamesItem, &Info::dosNames },
};

// Ties a text item to a whole number. These entries are only looped over, so their order carries
// no meaning.
struct Number {
    short item;
    SInt32 Info::*field;
};

constexpr Number kNumbers[] = {
    { Dialog::kStartItem, &Info::start },
    { Dialog::kStepItem, &Info::step },
    { Dialog::kDigitsItem, &Info::digits },
};

struct Text {
    short item;
    CBetterString Info::*field;
};

constexpr Text kTexts[] = {
    { Dialog::kSuffixItem, &Info::suffix },
    { Dialog::kSeparatorItem, &Info::separator },
};

// The number a field starts with, cut to an integer; 0 when it starts with none.
SInt32 IntegerOf(const CBetterString& text)
{
    double value = double(text);
    if (std::isnan(value))
        return 0;
    // The value is clamped before the cast, because converting a double outside the integer's
    // range is undefined. 2.9 becomes 2, -2.9 becomes -2 and 1e12 becomes 2147483647.
    return SInt32(std::clamp(std::trunc(value), double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

// The cast selects the overload that takes an owner; without it this constructor would delegate to
// itself.
CSFSaveAsMultipleFileNames::CSFSaveAsMultipleFileNames(CBenchMainDocument* document, short dialogID)
    : CSFSaveAsMultipleFileNames(static_cast<CDirectorOwner*>(document), dialogID)
{
}

CSFSaveAsMultipleFileNames::CSFSaveAsMultipleFileNames(CDirectorOwner* owner, short dialogID)
    : CSaveFilterOptionsDirector(dialogID, owner, nullptr, nullptr)
{
    // mInfo has already been filled by its own constructor. The calls here run this class's
    // versions even when a derived object is being built.
    StructureToDialog();
    UpdateDialog();
}

void CSFSaveAsMultipleFileNames::SetInfo(CSFSaveMultipleFileInfo& info)
{
    mInfo = info;
    StructureToDialog();
    UpdateDialog();
}

void CSFSaveAsMultipleFileNames::GetInfo(CSFSaveMultipleFileInfo& info)
{
    // Hands out the rules as last read from the dialog. The base name has no item in the tables,
    // so the one given to SetInfo comes back unchanged.
    info = mInfo;
}

bool CSFSaveAsMultipleFileNames::CheckNamingValid() const
{
    return mInfo.useBaseName || mInfo.useLayerName || mInfo.useNumber || mInfo.useSuffix;
}

void CSFSaveAsMultipleFileNames::StructureToDialog()
{
    // What the items say while they are written to is not news.
    ++itsIgnoreCount;
    // The guard lowers the count even when a write throws; otherwise the dialog would stay deaf to
    // its items.
    ScopeGuard listen([this] { --itsIgnoreCount; });
    for (const Number& number : kNumbers)
        SetTextItemText(number.item, CBetterString(long(mInfo.*number.field)));
    for (const Text& text : kTexts)
        SetTextItemText(text.item, mInfo.*text.field);
    for (const Switch& control : kSwitches)
        SetControlValue(control.item, mInfo.*control.field ? 1 : 0);
}

void CSFSaveAsMultipleFileNames::DialogToStructure()
{
    for (const Number& number : kNumbers) {
        CBetterString text;
        GetTextItemText(number.item, text);
        mInfo.*number.field = IntegerOf(text);
    }
    for (const Text& text : kTexts)
        GetTextItemText(text.item, mInfo.*text.field);
    for (const Switch& control : kSwitches)
        mInfo.*control.field = GetControlValue(control.item) != 0;
}

void CSFSaveAsMultipleFileNames::UpdateDialog()
{
    // What the items say while they are written to is not news.
    ++itsIgnoreCount;
    ScopeGuard listen([this] { --itsIgnoreCount; });
    // The enabling below asks the controls and not mInfo, so the controls are brought into line
    // first.
    for (const Switch& control : kSwitches)
        SetControlValue(control.item, mInfo.*control.field ? 1 : 0);
    IsEnabledBy(kByPositionItem, kUseNumberItem);
    IsEnabledBy(kByStartAndStepItem, kUseNumberItem);
    IsEnabledBy(kPadItem, kUseNumberItem);
    // Start and step matter only when numbering is on and counts by start and step, so both
    // switches must be on.
    TextEnabledBy(kStartItem, kUseNumberItem, kByStartAndStepItem);
    TextEnabledBy(kStepItem, kUseNumberItem, kByStartAndStepItem);
    TextEnabledBy(kDigitsItem, kUseNumberItem, kPadItem);
    TextEnabledBy(kSuffixItem, kUseSuffixItem);
    CBetterString example;
    try {
        // The second position makes the step visible: start 10 and step 5 give 15, where the first
        // position would show 10 for any step.
        example = mInfo.GenerateName(2, nullptr);
    } catch (const CException&) {
        // A name refused as a file name shows as none.
    }
    SetTextItemText(kExampleItem, example.length() > 0 ? example : CBetterString(" "));
    SetControlState(kOKItem, false);
    if (CheckNamingValid())
        SetControlState(kOKItem, true);
}

void CSFSaveAsMultipleFileNames::SetTextAllowed(short item, short allowed)
{
    if (auto* field = dynamic_cast<CValidatedText*>(ItemView(item, paramErr)))
        field->SetFieldType(allowed);
}

void CSFSaveAsMultipleFileNames::IsEnabledBy(short item, short control)
{
    SetControlState(item, GetControlValue(control) != 0);
}

void CSFSaveAsMultipleFileNames::TextEnabledBy(short item, short control)
{
    SetTextItemState(item, GetControlValue(control) != 0);
}

void CSFSaveAsMultipleFileNames::TextEnabledBy(short item, short first, short second)
{
    SetTextItemState(item, GetControlValue(first) != 0 && GetControlValue(second) != 0);
}

void CSFSaveAsMultipleFileNames::SetTextItemState(short item, unsigned char enabled)
{
    CView* view = ItemView(item, paramErr);
    // Stopping here when the state already fits keeps the focus from moving on at every update.
    if ((view->IsViewEnabled() != 0) == (enabled != 0))
        return;
    if (enabled) {
        SetControlState(item, true);
        return;
    }
    // The focus moves on while the field is still enabled, so that typing is not left with a
    // disabled one.
    if (gGopher == view)
        static_cast<CDialog*>(itsWindow)->DoTab(true);
    view->Disable();
}

void CSFSaveAsMultipleFileNames::DoCommand(long command)
{
    if (command == kOKCommand) {
        // Read once more before the dialog ends, so that the rules hold what the fields show now.
        DialogToStructure();
        CSaveFilterOptionsDirector::DoCommand(command);
        return;
    }
    // This range also guards the table index below: 1039 gives entry 0 and 1047 gives entry 8, the
    // last.
    if (command < kFirstSwitchCommand || command > kLastSwitchCommand) {
        CSaveFilterOptionsDirector::DoCommand(command);
        return;
    }
    // The two ways of numbering are one choice.
    short item = kSwitches[command - kFirstSwitchCommand].item;
    // Clicking the choice that is already on leaves it on, so a click never turns both off.
    if (item == kByPositionItem || item == kByStartAndStepItem) {
        SetControlValue(kByPositionItem, item == kByPositionItem ? 1 : 0);
        SetControlValue(kByStartAndStepItem, item == kByStartAndStepItem ? 1 : 0);
    }
    DialogToStructure();
    UpdateDialog();
}

void CSFSaveAsMultipleFileNames::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // UpdateDialog writes the switches and the example but not the editable texts, so the field
    // being typed in is not rewritten under the user. Calling StructureToDialog here would do
    // that.
    if (reason == kResignedGopher || reason == kValidatedTextChanged) {
        DialogToStructure();
        UpdateDialog();
        return;
    }
    CSaveFilterOptionsDirector::ProviderChanged(provider, reason, info);
}
