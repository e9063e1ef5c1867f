/*
 * Lets the user edit a cloned list of optical filters in a dialog, so that the shared list is
 * replaced only on OK. Commands and messages from the table and the text fields arrive in
 * DoCommand and ProviderChanged, which change the filter of the selected row and redraw its cell.
 * The table shows itsList without owning it, so the two must be switched together. The destructor
 * frees whichever list the director then holds: the former shared one after OK, the clone
 * otherwise.
 */
#include "CFilterPickerDirector.h"

#include "CFilterwheelArrayPane.h"
#include "FilterLists.h"
#include "controls/CDialogText.h"
#include "controls/CTableBorder.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "views/CAbstractText.h"
#include "views/CControl.h"
#include "views/CScrollPane.h"
#include "views/CWindow.h"

#include <cstdlib>
#include <memory>
#include <string>

extern CPtrArray<COpticalFilter>* gFilterList;

namespace {

enum : long { kWindowFlag = 1 };
constexpr float kDefaultWavelength = 500.0f;

// Frees the filters as well as the list, from the last to the first. Each is taken out before it
// is deleted, so the list never holds a dangling pointer. Null is accepted.
void DeleteList(CPtrArray<COpticalFilter>* list)
{
    if (!list)
        return;
    while (list->GetNumItems() > 0) {
        COpticalFilter* filter = list->LastItem();
        list->DeleteItem(list->GetNumItems());
        delete filter;
    }
    delete list;
}

} // namespace

CFilterPickerDirector::CFilterPickerDirector(short dialogID, CDirectorOwner* owner, CPlugIn* plugIn,
    CClassRegistry* registry)
    : CQuorvexDLOGDirector(dialogID, owner, plugIn, registry)
{
    // Held here until itsList takes it over, because the destructor does not run if the
    // constructor throws.
    std::unique_ptr<CPtrArray<COpticalFilter>> list(NewClonedFilterList(gFilterList));
    auto* scroller = dynamic_cast<CScrollPane*>(FindViewByID(kScrollItem));
    if (scroller)
        scroller->SetBorder(new CTableBorder);
    itsTable = dynamic_cast<CFilterwheelArrayPane*>(FindViewByID(kTableItem));
    itsList = list.release();
    if (itsTable) {
        if (scroller)
            scroller->InstallPanorama(itsTable);
        itsTable->SetArray(itsList, false);
        itsTable->FitToEnclosure(true, true);
        itsTable->SetSelectionFlags(CTable::kSingleCellOnly);
        // The first row is selected before the director depends on the table, so the controls are
        // set up by the explicit call at the end and not by a message.
        if (itsList->GetNumItems() > 0)
            itsTable->SelectCell(Point { 0, 0 }, false, false);
        DependUpon(itsTable);
    }
    for (short item : { kNameItem, kWavelengthItem, kTransmissionItem }) {
        if (auto* field = dynamic_cast<CCollaborator*>(FindViewByID(item)))
            DependUpon(field);
    }
    SetUpControlsForSelection();
}

CFilterPickerDirector::~CFilterPickerDirector()
{
    // The dependency ends first, so that changing the table's array below cannot send messages to
    // a director being destroyed.
    if (itsTable)
        CancelDependency(itsTable);
    CPtrArray<COpticalFilter>* held = itsList;
    itsList = nullptr;
    // The table must never show a deleted list: it is given an empty one of its own first.
    if (itsTable)
        itsTable->SetArray(new CPtrArray<COpticalFilter>(3), true);
    DeleteList(held);
}

bool CFilterPickerDirector::SelectedCell(Point* cell)
{
    // The table answers whether the cell it is given is selected, or finds the next selected one after it.
    *cell = Point { 0, 0 };
    return itsTable && (itsTable->GetSelect(false, cell) || itsTable->GetSelect(true, cell));
}

bool CFilterPickerDirector::SelectedFilter(Point* cell, COpticalFilter** filter)
{
    if (!SelectedCell(cell))
        return false;
    *filter = itsTable->GetCellFilter(*cell);
    // A selected cell can still lack a filter, so callers may use the filter only when this is
    // true.
    return *filter != nullptr;
}

void CFilterPickerDirector::EnableItem(short item, bool enable)
{
    CView* view = FindViewByID(item);
    if (!view)
        return;
    if (auto* pane = dynamic_cast<CPane*>(view); pane && (item == kNameItem || item == kWavelengthItem
                                                     || item == kTransmissionItem)) {
        // The three fields are switched as panes: they also stop taking clicks and are redrawn to
        // show the new state. Other items take the plain Enable and Disable.
        pane->SetEnabled(enable);
        pane->SetWantsClicks(enable);
        pane->Refresh();
        return;
    }
    if (enable)
        view->Enable();
    else
        view->Disable();
}

void CFilterPickerDirector::FocusOn(short item)
{
    auto* text = dynamic_cast<CAbstractText*>(FindViewByID(item));
    if (!text)
        return;
    text->BecomeGopher(true);
    text->SelectAll(true);
}

void CFilterPickerDirector::SetUpControlsForSelection()
{
    Point cell;
    COpticalFilter* filter = nullptr;
    const bool selected = SelectedCell(&cell);
    for (short item : { kNameItem, kWavelengthItem, kTransmissionItem, kDeleteItem, kWavelengthButton,
             kNeutralDensityButton, kOtherKindButton })
        EnableItem(item, selected);
    // With nothing selected, the items stay disabled and the fields keep their text.
    if (!selected || !(filter = itsTable->GetCellFilter(cell)))
        return;
    // This has to follow the loop above, which enabled both number fields: it disables the one
    // that does not fit the filter's type.
    SetFilterTypeChoice(filter->GetType());
    CBetterString name;
    filter->GetName(&name);
    SetTextItemText(kNameItem, name);
    const OpFilterType type = filter->GetType();
    if (type == kWavelengthFilter || type == kNeutralDensityFilter) {
        SetTextItemText(type == kWavelengthFilter ? kWavelengthItem : kTransmissionItem,
            CBetterString(double(filter->GetWavelength(0)), CBetterString::kGeneralFormat, 0));
    }
}

void CFilterPickerDirector::SetFilterTypeChoice(OpFilterType type)
{
    // Any type other than these two shows as the third button, and then neither number field is
    // enabled.
    const short chosen = type == kWavelengthFilter ? kWavelengthButton
        : type == kNeutralDensityFilter            ? kNeutralDensityButton
                                                   : kOtherKindButton;
    for (short button : { kWavelengthButton, kNeutralDensityButton, kOtherKindButton }) {
        if (FindViewByID(button))
            SetControlValue(button, button == chosen ? 1 : 0);
    }
    EnableItem(kWavelengthItem, type == kWavelengthFilter);
    EnableItem(kTransmissionItem, type == kNeutralDensityFilter);
}

void CFilterPickerDirector::AddNewFilter()
{
    auto filter = std::make_unique<COpticalFilter>(kFilterKind0);
    filter->SetWavelength(kDefaultWavelength, 0);
    CBetterString name("untitled");
    Str255 text;
    name.GetPStr(text);
    filter->SetName(text);
    // The list has the filter from here on; the smart pointer lets go only after Add has returned,
    // so a failure there still frees it.
    itsList->Add(filter.get());
    filter.release();
    if (itsTable) {
        // Rows count from 0: with three filters in the list the new one is row 2.
        const Point last { short(itsList->GetNumItems() - 1), 0 };
        itsTable->SelectCell(last, false, true);
        itsTable->ScrollToSelection();
    }
    SetUpControlsForSelection();
    if (!FindViewByID(kNameItem))
        quorvex_assertion_failed("nameField", __FILE__, __LINE__);
    FocusOn(kNameItem);
}

void CFilterPickerDirector::DeleteSelectedFilters()
{
    Point cell;
    COpticalFilter* filter = nullptr;
    if (SelectedFilter(&cell, &filter)) {
        // Taken out of the list before it is deleted, so the table is not left with a row for a
        // freed filter. The table allows a single selected cell, so one call removes one filter.
        itsList->Remove(filter);
        delete filter;
    }
    // Emptied here because the set-up below leaves the text alone when no row is selected.
    SetTextItemText(kNameItem, CBetterString());
    SetUpControlsForSelection();
}

void CFilterPickerDirector::SetSelectedFilterType(OpFilterType type)
{
    Point cell;
    COpticalFilter* filter = nullptr;
    if (!SelectedFilter(&cell, &filter))
        return;
    filter->SetType(type);
    SetFilterTypeChoice(type);
    if (type == kWavelengthFilter || type == kNeutralDensityFilter) {
        const short item = type == kWavelengthFilter ? kWavelengthItem : kTransmissionItem;
        SetTextItemText(item, CBetterString(type == kWavelengthFilter ? "500.0" : "50.0"));
        // Stores the default in the filter by the same path as typing, which also redraws the
        // cell. That is why only the other kinds redraw below.
        UserTypedInField(item);
        FocusOn(item);
    } else if (itsTable) {
        itsTable->RedrawCellNow(cell);
    }
}

void CFilterPickerDirector::UserTypedInField(short item)
{
    Point cell;
    COpticalFilter* filter = nullptr;
    if (!SelectedFilter(&cell, &filter))
        return;
    // The first 255 characters: a name longer than a filter holds is cut to it.
    Str255 text;
    GetTextItemText(item, text);
    if (item == kNameItem) {
        filter->SetName(text);
    } else if (item == kWavelengthItem || item == kTransmissionItem) {
        // Drops the length byte and makes a C string for strtof, which reads the leading number:
        // "12abc" gives 12, and text without a number gives 0. Wavelength and transmission share
        // slot 0, and the filter's type tells which is meant.
        const std::string digits(reinterpret_cast<const char*>(text + 1), text[0]);
        filter->SetWavelength(std::strtof(digits.c_str(), nullptr), 0);
    } else {
        return;
    }
    itsTable->RedrawCellNow(cell);
}

void CFilterPickerDirector::Commit()
{
    // An exchange, not a copy: the edited list becomes the shared one, and the former one is left
    // in itsList for the destructor to free. The table moves to the former list too; if there was
    // none, it keeps its array until the destructor replaces it.
    CPtrArray<COpticalFilter>* previous = gFilterList;
    gFilterList = itsList;
    itsList = previous;
    if (itsTable && itsList)
        itsTable->SetArray(itsList, false);
}

void CFilterPickerDirector::DoCommand(long command)
{
    switch (command) {
    case kAddCommand:
        AddNewFilter();
        break;
    case kDeleteCommand:
        DeleteSelectedFilters();
        break;
    case kWavelengthCommand:
        SetSelectedFilterType(kWavelengthFilter);
        break;
    case kNeutralDensityCommand:
        SetSelectedFilterType(kNeutralDensityFilter);
        break;
    case kOtherKindCommand:
        SetSelectedFilterType(kFilterKind1);
        break;
    case kOKCommand:
        // The lists are exchanged before the base class acts on OK, so whatever it does next
        // already finds the new shared list.
        Commit();
        CQuorvexDLOGDirector::DoCommand(command);
        break;
    default:
        CQuorvexDLOGDirector::DoCommand(command);
        break;
    }
}

void CFilterPickerDirector::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason == kDialogTextChanged && info) {
        // The info points to the item number of the field. Each change of text is stored in the
        // filter at once, with no separate step to apply it.
        UserTypedInField(short(*static_cast<SInt32*>(info)));
        return;
    }
    if (reason == kTableSelectionChanged && provider == itsTable) {
        SetUpControlsForSelection();
        return;
    }
    CQuorvexDLOGDirector::ProviderChanged(provider, reason, info);
}
