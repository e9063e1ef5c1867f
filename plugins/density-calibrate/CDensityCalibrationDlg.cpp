// The density calibration editor: building it on the current layer, keeping its views in step with the step
// being edited, and the user's changes.

#include "CDensityCalibrationDlg.h"

#include "CClickBroadcastingDialog.h"
#include "CDensityCalibrateModule.h"
#include "shared/widgets/BoxText.h"
#include "shared/widgets/CCalibrationGraphPane.h"
#include "shared/widgets/CDoublePointTable.h"
#include "shared/widgets/CEditableVerticalTextPane.h"
#include "shared/widgets/CFunctionTextPane.h"
#include "shared/widgets/CGraphAxisPane.h"
#include "shared/widgets/CNANValidatedText.h"

#include "controls/CBetterPopupPane.h"
#include "controls/CBetterScrollPane.h"
#include "controls/CColourScalePane.h"
#include "controls/CDialogText.h"
#include "controls/CPopupEditText.h"
#include "controls/CSettingSaverUI.h"
#include "controls/CStringListBox.h"
#include "controls/CValidatedText.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CImageWindow.h"
#include "foundation/CVariable.h"
#include "foundation/CVariableList.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/LayerCriteria.h"
#include "toolbox/base/Clock.h"
#include "toolbox/storage/MacMemory.h"
#include "views/BusyCursors.h"
#include "views/CDesktop.h"
#include "views/CPaneBorder.h"
#include "views/RedrawPane.h"

#include <cmath>
#include <limits>

namespace {

constexpr long kPopupChanged = 'POP0';
constexpr long kAllSides = 15;
constexpr long kSelectedCalibratableLayers = 13; // selected, not of type 2, not of type 15
constexpr long kSelectEverything = 32767;
constexpr short kClearCommand = 21;
constexpr UInt32 kOperatorFlashTicks = 10;

} // namespace

// The order of the calls matters: FindTarget supplies the layer and image that GetCalibrationFrom
// needs, SetUpGraph needs the current step that it chooses, and SetUpTexts uses the pop-ups
// SetUpGraph has found. CheckForRatioCal comes after them because it changes the view pop-up, the
// graph and the enabled state of fields from both.
CDensityCalibrationDlg::CDensityCalibrationDlg(short dialogID, CDirectorOwner* supervisor)
    : CQuorvexDLOGDirector(
        dialogID, supervisor, gDensityCalibrateModule->GetPlugIn(), gDensityCalibrateModule->GetClassRegistry())
{
    // The window from the base class gives way to one that broadcasts clicks. The pointer is
    // cleared first, so that if creating the new window throws, the base class is not left with a
    // deleted one.
    delete itsWindow;
    itsWindow = nullptr;
    itsWindow = new CClickBroadcastingDialog(
        dialogID, this, gDensityCalibrateModule->GetPlugIn(), gDensityCalibrateModule->GetClassRegistry());
    PlaceWindow();
    FindTarget();
    GetCalibrationFrom(*layer);
    SetUpGraph();
    SetUpTexts();
    // The window must be able to take the keyboard focus: SetEditEnabled hands it over when the
    // fields are turned off.
    itsWindow->SetCanBeGopher(true);
    itsWindow->SetWantsClicks(true);
    CheckForRatioCal();
    UpdateFunctionText();
    SetFormulaMode(false);
    UpdateEverything();
}

// An exception that left a destructor could end the program, so whatever SavePrefs throws stops
// here.
CDensityCalibrationDlg::~CDensityCalibrationDlg()
{
    try {
        SavePrefs();
    } catch (...) {
        // The record is not kept this time; the dialog goes all the same.
    }
}

// Turns a view missing from the dialog into a failure, so callers can use the result without a
// test. Some call it only for that check and ignore the result.
CView* CDensityCalibrationDlg::Required(short item)
{
    CView* view = FindViewByID(item);
    if (!view)
        Failure(memFullErr, 0);
    return view;
}

// A view of another class fails just like a missing one, so the result is never null.
template <class T> T* CDensityCalibrationDlg::RequiredOf(short item)
{
    auto* view = dynamic_cast<T*>(Required(item));
    if (!view)
        Failure(memFullErr, 0);
    return view;
}

// ---- Construction ------------------------------------------------------------------------------------------------

void CDensityCalibrationDlg::FindTarget()
{
    // The target is the current layer of the document behind the front window, which must be an
    // image window. The layer is locked while its image is fetched and checked to be an index
    // image.
    CWindow* front = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    if (!front)
        Failure(memFullErr, 0);
    document = dynamic_cast<CImageWindow*>(front) ? dynamic_cast<CBenchMainDocument*>(front->GetSupervisor()) : nullptr;
    if (!document)
        Failure(gRB + kErrNotAnImageWindow, 0);
    layer = document->GetCurrentLayer();
    QX_ASSERT(layer);
    CLayerLocker lock(layer, false);
    image = layer->GetImage();
    QX_ASSERT(image);
    if (!CDensityCalibration::IsIndexGWorld(image))
        Failure(gRB + kErrNotAnIndexLayer, 0);
}

void CDensityCalibrationDlg::GetCalibrationFrom(const CLayer& source)
{
    const CDensityCalibration* calibration = source.GetDensityCalibration();
    if (!calibration)
        Failure(gRB + kErrNoCalibration, 0);
    // The editor works on a copy of the steps, so changes to them do not reach the layer's
    // calibration as they are made.
    working.assign(calibration->begin(), calibration->end());
    if (working.empty()) {
        QX_ASSERT(image);
        if (!CDensityCalibration::IsIndexGWorld(image))
            Failure(gRB + kErrNotAnIndexLayer, 0);
        // An empty calibration gets one default step with limits taken from the image, so working
        // has at least one step from here on and front() is valid.
        working.emplace_back();
        CDensityCalibration::SetStepLimits(&working.front(), image);
    }
    // This points into working. Code that adds steps must set it again afterwards, as
    // CheckForRatioCal does, because growing the list can move them.
    currentStep = &working.front();
}

void CDensityCalibrationDlg::SetUpGraph()
{
    graph = RequiredOf<CCalibrationGraphPane>(kGraphItem);
    graph->SetStep(currentStep);
    graph->SetCalibration(&working);
    // The axes are optional: a dialog without them works, and later code tests both pointers.
    xAxis = dynamic_cast<CGraphAxisPane*>(FindViewByID(kXAxisItem));
    yAxis = dynamic_cast<CGraphAxisPane*>(FindViewByID(kYAxisItem));
    for (CGraphAxisPane* axis : { xAxis, yAxis })
        if (axis)
            axis->graph = graph;
    auto* scroller = RequiredOf<CBetterScrollPane>(kTableScrollItem);
    table = RequiredOf<CDoublePointTable>(kPointTableItem);
    // The table becomes the scroller's panorama before it is filled and fitted to its enclosure.
    scroller->InstallPanorama(table);
    UpdateTable();
    table->FitToEnclosure(true, true);
    // From here on the table's messages can reach ProviderChanged, although several other views
    // are not yet set.
    DependUpon(table);
    operatorList = RequiredOf<CStringListBox>(kOperatorListItem);
    RequiredOf<CBetterScrollPane>(kOperatorScrollItem)->InstallPanorama(operatorList);
    Required(kAddPointItem);
    SetControlState(kRemovePointItem, false);
    unitsPane = RequiredOf<CEditableVerticalTextPane>(kUnitsItem);
    const CBetterString units(CBetterString(short(gRB + kDialogTexts), kDefaultUnitsText));
    unitsPane->SetDefaultText(&units);
    unitsPane->SetText(CBetterString(""), kNoTruncation, true);
    DependUpon(unitsPane);
    auto* colourBar = RequiredOf<CColourScalePane>(kColourBarItem);
    colourBar->SetColourMode(CColourScalePane::kTableMode);
    // The colour table is a copy that belongs to this function. The guard disposes of it at the
    // end, and also when one of the lookups below fails.
    CTabHandle colours = image->GetRemappedColoursCopy();
    ScopeGuard dispose([colours] { DisposeCTable(colours); });
    if (colours)
        colourBar->SetColourTable(colours);
    colourBar->SetBorder(new CPaneBorder(kAllSides));
    viewPopup = RequiredOf<CBetterPopupPane>(kViewItem);
    degreePopup = RequiredOf<CBetterPopupPane>(kDegreeItem);
    modePopup = RequiredOf<CBetterPopupPane>(kModeItem);
    // The single-step views stay unavailable until CheckForRatioCal finds a ratio calibration.
    viewPopup->SetItemState(kFirstStepView, false);
    viewPopup->SetItemState(kSecondStepView, false);
    Required(kSecondStepItem)->Hide();
}

void CDensityCalibrationDlg::SetUpTexts()
{
    displayList = new CStringTable();
    // One call fills both lists, and they must keep the same order: the list box shows
    // displayList, while InsertOperator uses the selected row to pick from operatorNames.
    if (CVariableList* variables = currentStep->GetVarList())
        variables->AppendOperatorsToList(displayList, &operatorNames, CBetterString(""));
    // The list lives as long as the window's views: it owns the strings it shows.
    operatorList->SetArray(displayList, true);
    formulaBox = RequiredOf<CValidatedText>(kFormulaItem);
    const CBetterString empty("");
    SetBoxText(formulaBox, &empty);
    offsetBox = RequiredOf<CValidatedText>(kOffsetItem);
    // Infinite limits on both sides leave the offset unbounded.
    offsetBox->SetFPRange(-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity());
    notesBox = RequiredOf<CDialogText>(kNotesItem);
    SetControlValue(kCurrentLayerItem, 1);
    // If a selected layer meets the criteria, the choice starts at the selected layers; otherwise
    // it stays at the current layer and the other button is disabled.
    if (FindFirstLayerByCrit(document->GetLayerManager(), kSelectedCalibratableLayers)) {
        SetControlValue(kCurrentLayerItem, 0);
        SetControlState(kSelectedLayersItem, true);
        SetControlValue(kSelectedLayersItem, 1);
    } else {
        SetControlState(kSelectedLayersItem, false);
    }
    for (CView* box :
        { static_cast<CView*>(formulaBox), static_cast<CView*>(offsetBox), static_cast<CView*>(notesBox) })
        DependUpon(box);
    // These dependencies are made after the boxes have their first contents, so filling them is
    // not taken for a change by the user.
    DependUpon(degreePopup);
    DependUpon(viewPopup);
    DependUpon(modePopup);
    DependUpon(operatorList);
    DependUpon(Required(kStepSetsItem));
}

// A ratio calibration works in two steps, index to ratio and then ratio to calibrated value. If
// only the first exists, an empty second one is added whose x range is the first one's y range.
// The editor then opens on the first step, which cannot be edited.
void CDensityCalibrationDlg::CheckForRatioCal()
{
    viewPopup->SetSelectedItem(kWholeCalibrationView, false);
    if (working.front().IsRatioCalibration()) {
        viewPopup->SetItemState(kFirstStepView, true);
        viewPopup->SetItemState(kSecondStepView, true);
        viewPopup->SetSelectedItem(kFirstStepView, false);
        if (working.size() == 1) {
            working.emplace_back();
            // The graph and, below, the current step are set again because adding a step can move
            // the existing ones.
            graph->SetCalibration(&working);
            working.back().SetXRangeFromYRange(&working.front());
        }
    }
    SetCurrentStep(&working.front());
    SetEditEnabled(!working.front().IsRatioCalibration());
}

// ---- Keeping the views in step -----------------------------------------------------------------------------------

bool CDensityCalibrationDlg::IsFormulaMode() const
{
    return currentStep && currentStep->GetFormulaOn();
}

// True for a single step, or for two steps with one of them chosen in the view pop-up. The
// whole-calibration view of two steps gives false, and so do more than two steps.
bool CDensityCalibrationDlg::ShowsOneStep() const
{
    const short view = viewPopup->GetSelectedItem();
    return working.size() == 1 || (working.size() == 2 && (view == kFirstStepView || view == kSecondStepView));
}

void CDensityCalibrationDlg::SetCurrentStep(CDensityCalibrationStep* step)
{
    // The pointer is set before UpdateTable, which does nothing without a current step.
    currentStep = step;
    graph->SetStep(step);
    UpdateTable();
}

void CDensityCalibrationDlg::UpdateTable()
{
    if (table && currentStep)
        table->UpdateTextBox();
}

// The common last stage of an edit to the step. The graph is rescaled before it and the axes are
// redrawn, since the axes refer to the graph; then the function text, the saver's state and the
// valid-step control follow the step's new contents.
void CDensityCalibrationDlg::StepChanged()
{
    graph->SetUpGraphScale();
    graph->Refresh();
    for (CGraphAxisPane* axis : { xAxis, yAxis })
        if (axis) {
            axis->Update();
            axis->Refresh();
        }
    UpdateFunctionText();
    if (IsFormulaMode())
        UpdateTable();
    RequiredOf<CSettingSaverUI>(kStepSetsItem)->SavePossibleNotify();
    // A ratio step leaves the control disabled even if the step itself is valid.
    const bool valid = currentStep && currentStep->IsValid() && !currentStep->IsRatioCalibration();
    Required(kValidStepItem);
    SetControlState(kValidStepItem, valid);
}

// Only swaps the two groups of views and moves the focus; the step's own formula flag is set in
// ChangeMode. Views missing from the dialog are skipped.
void CDensityCalibrationDlg::SetFormulaMode(bool formulaOn)
{
    const short pointViews[] = { kPointTableItem, kAddPointItem, kRemovePointItem, kOffsetItem, kDegreeItem,
        kPointModeItem, kTableScrollItem, kInputTitleItem, kOutputTitleItem, kOffsetLabelItem };
    const short formulaViews[] = { kFormulaItem, kOperatorListItem, kOperatorScrollItem };
    for (short item : pointViews)
        if (CView* view = FindViewByID(item))
            formulaOn ? view->Hide() : view->Show();
    for (short item : formulaViews)
        if (CView* view = FindViewByID(item))
            formulaOn ? view->Show() : view->Hide();
    if (formulaOn) {
        // The focus moves only if it was in the field just hidden, so typing does not go to an
        // invisible box and a focus elsewhere stays where it is.
        if (gGopher == table->GetEditField())
            formulaBox->BecomeGopher(true);
        formulaBox->Refresh();
        return;
    }
    if (gGopher == formulaBox)
        table->GetEditField()->BecomeGopher(true);
    UpdateAddRemoveButtons();
}

// Loads the views from the current step, in the direction opposite to ProviderChanged. It must run
// after the current step, its mode or its whole contents are replaced.
void CDensityCalibrationDlg::UpdateEverything()
{
    Required(kModeItem);
    if (IsFormulaMode()) {
        SetFormulaMode(true);
        modePopup->SetSelectedItem(kFormulaMode, true);
        SetBoxText(formulaBox, &currentStep->GetFunctionStr());
        StepChanged();
    } else {
        SetFormulaMode(false);
        // The degree is read before the mode pop-up is set and stored again after it, so the step
        // ends up with the degree it came in with.
        const int degree = currentStep->GetDegree();
        modePopup->SetSelectedItem(kPointMode, true);
        currentStep->SetDegree(degree);
        table->CopyList(&currentStep->GetSampleList());
        table->Refresh();
        // Degree d is item d + 2; no fit is item 1.
        degreePopup->SetSelectedItem(short(degree < 0 ? 1 : degree + 2), true);
        UpdateAddRemoveButtons();
        offsetBox->SetFPValue(currentStep->GetOffset());
        offsetBox->Refresh();
        StepChanged();
    }
    if (ShowsOneStep()) {
        CBetterString notes;
        currentStep->GetNotes(notes);
        SetBoxText(notesBox, &notes);
        unitsPane->SetText(currentStep->GetOutputUnits(), kNoTruncation, true);
    } else {
        // With the whole calibration shown, the notes belong to no single step and are left empty.
        // The units come from the last step, whose output is the final result.
        const CBetterString empty("");
        SetBoxText(notesBox, &empty);
        unitsPane->SetText(working.back().GetOutputUnits(), kNoTruncation, true);
    }
}

// The buttons change only for a lone step or for the second of two steps while it is shown. In
// other views they keep their state, which SetEditEnabled has set to off.
void CDensityCalibrationDlg::UpdateAddRemoveButtons()
{
    const bool editable
        = working.size() == 1 || (working.size() == 2 && viewPopup->GetSelectedItem() == kSecondStepView);
    if (!editable || !FindViewByID(kAddPointItem) || !FindViewByID(kRemovePointItem))
        return;
    SetControlState(kAddPointItem, table->IsOKToAddPoint());
    const CDoublePoint only = table->GetNthPoint(0);
    // A single row with a NaN coordinate is the empty row still waiting for a point, so there is
    // nothing to remove.
    const bool lastIsEmpty = table->GetRowCount() == 1 && (std::isnan(only.x) || std::isnan(only.y));
    SetControlState(kRemovePointItem, !lastIsEmpty);
}

// The text stays empty when the whole calibration is shown, and when there are points but no fit
// (a degree below 0). A formula step without a valid formula and a point step without points are
// both shown as the identity.
void CDensityCalibrationDlg::UpdateFunctionText()
{
    if (!currentStep)
        return;
    CBetterString text("");
    if (ShowsOneStep()) {
        if (IsFormulaMode()) {
            text = "f(x) = ";
            if (currentStep->HasValidFormula())
                text += currentStep->GetFunctionStr();
            else
                text += "x";
        } else if (currentStep->GetSampleList().empty()) {
            text = "f(x) = x";
        } else if (currentStep->GetDegree() >= 0) {
            text = GetPolynomialAsString(currentStep->GetDegree(), currentStep->GetCoefficients());
        }
    }
    auto* pane = RequiredOf<CFunctionTextPane>(kFunctionTextItem);
    pane->SetText(text, kNoTruncation, true);
    pane->Refresh();
}

const CBetterString CDensityCalibrationDlg::GetPolynomialAsString(int degree, const double* coefficients)
{
    return PolynomialText(degree, coefficients);
}

// Writes the highest power first and skips zero coefficients. With degree 2 and coefficients { 3,
// -4, 2 } the loop gives "f(x) = 2x^2 - 4x + 3". The array is indexed by power, so it must hold
// degree + 1 values; a negative degree or a null array gives just "f(x) = ".
CBetterString CDensityCalibrationDlg::PolynomialText(int degree, const double* coefficients)
{
    CBetterString text("f(x) = ");
    if (degree < 0 || !coefficients)
        return text;
    bool first = true;
    for (int power = degree; power >= 0; --power) {
        double c = coefficients[power];
        if (c == 0.0)
            continue;
        if (!first) {
            // From the second term on the sign is written as the operator and the number loses it,
            // so -4 becomes " - 4". The first term keeps its own sign.
            text += c < 0 ? " - " : " + ";
            c = std::fabs(c);
        }
        first = false;
        text += CBetterString(c, CBetterString::kGeneralFormat, 0);
        if (power >= 1)
            text += "x";
        if (power >= 2) {
            text += "^";
            text += CBetterString(long(power));
        }
    }
    return text;
}

// Turns editing on or off for the step's fields, buttons and pop-ups. The view pop-up is left out,
// so the user can still leave a view that cannot be edited.
void CDensityCalibrationDlg::SetEditEnabled(bool on)
{
    CView* sets = Required(kStepSetsItem);
    for (CView* view :
        { sets, static_cast<CView*>(offsetBox), static_cast<CView*>(table), static_cast<CView*>(table->GetEditField()),
            static_cast<CView*>(notesBox), static_cast<CView*>(formulaBox), static_cast<CView*>(operatorList) })
        if (auto* pane = dynamic_cast<CPane*>(view))
            pane->SetEnabled(on);
    unitsPane->SetEditable(on);
    table->SetWantsClicks(on);
    operatorList->SetWantsClicks(on);
    for (CPane* pane :
        { static_cast<CPane*>(table), static_cast<CPane*>(operatorList), static_cast<CPane*>(formulaBox) })
        RedrawPane(pane);
    // Hidden buttons, as in formula mode, are left alone. Turning on ignores what the table holds,
    // so ShowView calls UpdateAddRemoveButtons afterwards to correct them.
    for (short item : { kAddPointItem, kRemovePointItem })
        if (CView* button = FindViewByID(item); button && button->IsVisible())
            SetControlState(item, on);
    for (short item : { kDegreeItem, kModeItem, kStepSetsItem })
        if (auto* pane = dynamic_cast<CPane*>(FindViewByID(item)))
            pane->SetEnabled(on);
    if (auto* valid = dynamic_cast<CPane*>(FindViewByID(kValidStepItem)))
        valid->SetEnabled(on && currentStep && currentStep->IsValid());
    if (on) {
        if (IsFormulaMode()) {
            formulaBox->BecomeGopher(true);
            formulaBox->Refresh();
        }
        return;
    }
    // A disabled field must not keep receiving keys, so if one of these holds the focus the window
    // takes it.
    const CCollaborator* focus = gGopher;
    if (focus == table->GetEditField() || focus == offsetBox || focus == notesBox || focus == formulaBox
        || focus == sets)
        itsWindow->BecomeGopher(true);
}

// ---- The user's changes ------------------------------------------------------------------------------------------

void CDensityCalibrationDlg::DoCommand(long command)
{
    if (command == kOKCommand) {
        // The dialog ends only after HandleOK returns; a failure thrown there skips EndDialog and
        // leaves the editor open.
        HandleOK();
        EndDialog(kOKCommand, false);
        return;
    }
    const long own = command - gRB;
    if (own == kAddPointCommand) {
        table->AddPoint();
        // The new row has no point yet. Adding is possible again once the table reports it or the
        // points change.
        SetControlState(kAddPointItem, false);
        SetControlState(kRemovePointItem, true);
    } else if (own == kRemovePointCommand) {
        RemovePoint();
    } else if (own == kClearStepCommand) {
        currentStep->SetFunctionStr(CBetterString(""));
        currentStep->SetSampleList({});
        // The limits, notes and units are not reset here; the views are loaded again from the
        // emptied step.
        UpdateEverything();
    } else {
        CQuorvexDLOGDirector::DoCommand(command);
    }
}

// Removes the selected point and every other point equal to it. With rows (1,5), (1,5) and (2,7)
// and the first selected, the table drops one (1,5) and the second pass takes the other, which
// leaves (2,7) in both the table and the step.
void CDensityCalibrationDlg::RemovePoint()
{
    const CDoublePoint selected = table->GetSelectedPoint();
    // NaN equals nothing, so with an empty row selected this matches no point and only the table's
    // row goes.
    const auto equal = [&selected](const CDoublePoint& p) { return p.x == selected.x && p.y == selected.y; };
    CDoublePointList samples = currentStep->GetSampleList();
    std::erase_if(samples, equal);
    currentStep->SetSampleList(samples);
    table->RemoveCurrentPoint();
    // The table gives the step back its own points when it removes its row, the other equal points among them:
    // they go from both.
    CDoublePointList rows = table->GetPointList();
    if (std::erase_if(rows, equal) > 0) {
        table->CopyList(&rows);
        currentStep->SetSampleList(rows);
        StepChanged();
    }
    const CDoublePoint only = table->GetNthPoint(0);
    // With only the empty row left there is nothing to remove, and no second empty row may be
    // added.
    if (table->GetRowCount() == 1 && (std::isnan(only.x) || std::isnan(only.y))) {
        SetControlState(kRemovePointItem, false);
        SetControlState(kAddPointItem, false);
    }
}

void CDensityCalibrationDlg::ParseFormula()
{
    CBetterString text;
    GetBoxText(formulaBox, &text);
    // When SetFunctionStr returns false the graph and the texts stay as they were.
    if (currentStep->SetFunctionStr(text))
        StepChanged();
}

// Gives the selected row counted from 1, or 0 when none is selected. The search runs from the
// bottom up, so with several rows selected the lowest one on screen counts.
short CDensityCalibrationDlg::GetSelectedTableEntry(CTable* list)
{
    for (short row = short(list->GetRowCount() - 1); row >= 0; --row)
        if (list->IsSelected(Point { row, 0 }))
            return short(row + 1);
    return 0;
}

// Puts the chosen operator in place of the formula box's selection and sets the caret where the
// operator's text wants it. Rows and names both count from 1; a row without a name does nothing.
void CDensityCalibrationDlg::InsertOperator()
{
    const short row = GetSelectedTableEntry(operatorList);
    if (row < 1 || row > operatorNames.GetNumItems() || !operatorNames.NthItem(row))
        return;
    long start = 0, end = 0;
    formulaBox->GetSelection(&start, &end);
    if (start != end)
        formulaBox->DoCommand(kClearCommand);
    CBetterString text(*operatorNames.NthItem(row));
    // The text is passed by reference and inserted only after this call. The returned caret counts
    // from 1: with the selection starting at 4 and a caret of 5, the caret ends up at 4 + 5 - 1 =
    // 8.
    const short caret = CVariable::ProcessOperatorString(text);
    formulaBox->InsertTextPtr(text, text.length(), false);
    formulaBox->SetSelection(start + caret - 1, start + caret - 1, true);
    formulaBox->BecomeGopher(true);
}

void CDensityCalibrationDlg::ChangeDegree(short item)
{
    // The reverse of the mapping in UpdateEverything: item 1 gives -1, item 2 gives 0 and item 5
    // gives 3.
    const int degree = item <= 1 ? -1 : item - 2;
    // A pop-up change that only repeats the step's degree, as when UpdateEverything sets the item,
    // does no further work.
    if (degree == currentStep->GetDegree())
        return;
    currentStep->SetDegree(degree);
    StepChanged();
}

void CDensityCalibrationDlg::ChangeMode(short item)
{
    if (item == kPointMode) {
        currentStep->SetFormulaOn(false);
        table->GetEditField()->BecomeGopher(true);
    } else if (item == kFormulaMode) {
        currentStep->SetFormulaOn(true);
        formulaBox->BecomeGopher(true);
    }
    // Comes after the flag is set, because UpdateEverything reads it to decide which group of
    // views to show.
    UpdateEverything();
}

// Switches graph, colour bar, column titles and current step to the chosen view. The first step
// and the whole calibration are shown without editing. A choice that needs two steps while there
// is one matches no branch, so the current step stays and remains editable.
void CDensityCalibrationDlg::ShowView(short item)
{
    auto* colourBar = RequiredOf<CColourScalePane>(kColourBarItem);
    CView* secondStepPane = Required(kSecondStepItem);
    auto titles = [this](short input, short output) {
        SetTextItemText(kInputTitleItem, CBetterString(short(gRB + kDialogTexts), input));
        SetTextItemText(kOutputTitleItem, CBetterString(short(gRB + kDialogTexts), output));
    };
    bool edit = true;
    if (item == kSecondStepView && working.size() == 2) {
        graph->SetCalibrationMode(false);
        SetCurrentStep(&working[1]);
        graph->SetBases(10.0, 10.0);
        colourBar->Hide();
        secondStepPane->Show();
        titles(kRatioTitle, kCalibratedTitle);
    } else if (item == kFirstStepView) {
        graph->SetCalibrationMode(false);
        SetCurrentStep(&working.front());
        graph->SetBases(2.0, 10.0);
        colourBar->Show();
        secondStepPane->Hide();
        titles(kIndexTitle, kRatioTitle);
        edit = false;
    } else if (item == kWholeCalibrationView && working.size() == 2) {
        graph->SetCalibrationMode(true);
        graph->SetBases(2.0, 10.0);
        colourBar->Show();
        secondStepPane->Hide();
        titles(kIndexTitle, kCalibratedTitle);
        edit = false;
    }
    // The order counts: the views are filled first, then turned on or off, and the add and remove
    // buttons come last because SetEditEnabled(true) turns both on whatever the table holds.
    UpdateEverything();
    SetEditEnabled(edit);
    UpdateAddRemoveButtons();
}

// Typing in these two fields only notifies the set saver, so their texts reach the step here. It
// must run before the step is written out.
void CDensityCalibrationDlg::StoreNotesAndUnits()
{
    CBetterString notes;
    GetBoxText(notesBox, &notes);
    currentStep->SetNotes(notes);
    currentStep->SetOutputUnits(unitsPane->GetText());
}

void CDensityCalibrationDlg::SaveStep(Handle data)
{
    StoreNotesAndUnits();
    currentStep->SaveTo(data);
}

void CDensityCalibrationDlg::LoadStep(Handle data)
{
    SetWatchCursor();
    currentStep->LoadFrom(data);
    // A loaded set takes its limits from this calibration: a second step starts from the y range
    // of the first, and a first step from the image. This follows LoadFrom so that the limits
    // stored in the set do not remain.
    if (currentStep != &working.front())
        currentStep->SetXRangeFromYRange(&working.front());
    else
        CDensityCalibration::SetStepLimits(currentStep, image);
    UpdateEverything();
}

// Carries the views' messages into the current step. Handled reasons return at once; the rest
// reach the base class at the end. The path for an edit is view, step, then StepChanged, which
// updates the other views.
void CDensityCalibrationDlg::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    switch (reason) {
    case kVerticalTextEdited:
    case kDialogTextChanged:
        RequiredOf<CSettingSaverUI>(kStepSetsItem)->SavePossibleNotify();
        return;
    case kPointMayBeAdded:
        SetControlState(kAddPointItem, true);
        return;
    case kPointMayBeRemoved:
        SetControlState(kRemovePointItem, true);
        return;
    case kNoPointMayBeAdded:
        SetControlState(kAddPointItem, false);
        return;
    case kPointsChanged:
        if (currentStep) {
            // The table holds the edited points, and the step takes over its whole list rather
            // than the single change.
            currentStep->SetSampleList(table->GetPointList());
            StepChanged();
            UpdateAddRemoveButtons();
        }
        return;
    case kValidatedTextChanged:
        if (provider == offsetBox) {
            // An emptied box counts as offset 0.
            const double offset = offsetBox->GetLength() > 0 ? offsetBox->GetFPValue() : 0.0;
            // A text that is no number yet ("-", "1e") leaves the offset as it was.
            if (std::isnan(offset))
                return;
            currentStep->SetOffset(offset);
            StepChanged();
        } else if (provider == formulaBox) {
            ParseFormula();
        }
        return;
    case kPopupChanged: {
        // For a pop-up message, info points to the number of the chosen item.
        const short item = *static_cast<short*>(info);
        if (provider == degreePopup)
            ChangeDegree(item);
        else if (provider == modePopup)
            ChangeMode(item);
        else if (provider == viewPopup)
            ShowView(item);
        return;
    }
    case CSettingSaverUI::kSetSaving:
        SaveStep(static_cast<Handle>(info));
        return;
    case CSettingSaverUI::kSetLoaded:
        LoadStep(static_cast<Handle>(info));
        return;
    default:
        break;
    }
    // Deselecting the list afterwards changes its selection again, with nothing selected.
    if (reason == kCurrentCellChanged && provider == operatorList && GetSelectedTableEntry(operatorList) > 0) {
        InsertOperator();
        // Called directly, so the step follows the insertion without waiting for a message from
        // the formula box.
        ParseFormula();
        UInt32 ticks = 0;
        // Keeps the chosen row highlighted for ten ticks, about a sixth of a second. Deselecting
        // it then lets the same operator be chosen again.
        Delay(kOperatorFlashTicks, &ticks);
        operatorList->DeselectAll(true);
    }
    CQuorvexDLOGDirector::ProviderChanged(provider, reason, info);
    // Runs after the base class has handled the message, so the notes box has the last word over
    // the units pane's inner box. The null test is needed because the table can send messages
    // before SetUpGraph has found the units pane.
    if ((reason == kCurrentCellChanged || reason == kBecameGopher) && unitsPane && itsGopher == unitsPane->GetBoxAddr())
        itsGopher = notesBox;
}
