/*
 * Shows the tasks that can be added, the steps of the runner's list and a trace of what happens,
 * and turns button clicks into calls on the runner. The steps live in the runner alone: ShowSteps
 * rebuilds the rows after a change, so a row's number is its step's number. A run goes through
 * StartRun and RunOneStep, called directly for a single step and from an event loop timer for a
 * whole run, which leaves room for events between steps. Trace lines come back through the watcher
 * that the constructor sets and the destructor clears.
 */
#include "task-runner/CTaskRunnerWindow.h"

#include "automation/CParamList.h"
#include "controls/CBetterScrollPane.h"
#include "controls/CButton.h"
#include "controls/CMyStringListBox.h"
#include "controls/CTable.h"
#include "documents/CBenchMainDocument.h"
#include "files/CNavigation.h"
#include "foundation/ApplicationSignature.h"
#include "foundation/CArray.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CDirectedPluginWindow.h"
#include "plugin-host/CPlugLoader.h"
#include "task-runner/CTaskRunnerModule.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

enum : short {
    kMargin = 10,
    kButtonWidth = 80,
    kButtonHeight = 20,
    kButtonGap = 5,
    kButtonsARow = 5,
    kButtons = 10,
    // Rounds up: ten buttons make (10 + 4) / 5 = 2 rows and an eleventh would start a third. Two
    // rows with a gap between them are 2 * 20 + 5 = 45 high.
    kButtonRows = (kButtons + kButtonsARow - 1) / kButtonsARow,
    kButtonsHeight = kButtonRows * kButtonHeight + (kButtonRows - 1) * kButtonGap,
    // The smallest window still shows a row of buttons whole and a few lines of each list.
    kLeastWidth = 2 * kMargin + kButtonsARow * kButtonWidth + (kButtonsARow - 1) * kButtonGap,
    kLeastHeight = 300
};
enum : short { kSetupDialogID = 29010, kOKItem = 1, kCancelItem = 2 };
enum : OSType { kListFileType = 'QXtl' };
// Positions in the string list kTexts, counted from 1 as GetIndString counts them.
enum : short { kOpenPromptText = 1, kSavePromptText = 2, kNoDocumentText = 3, kRefusedText = 4, kPlaysOnText = 5 };

bool Installed(OSType signature)
{
    return ApplicationPlugIn(signature) != nullptr;
}

// The document of the frontmost image window (the runner's own window is usually in front of it).
// The image document whose window is in front of the other image windows (the runner's own may be above it).
CBenchMainDocument* FrontImageDocument(std::string& title)
{
    // The window list runs from front to back, so the first match is the frontmost. Hidden windows
    // and those whose supervisor is no image document are passed over; title stays untouched when
    // none matches.
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window)) {
        CWindow* view = IsWindowVisible(window) ? GetTCLWindowFromMacWindow(window) : nullptr;
        if (auto* document = view ? dynamic_cast<CBenchMainDocument*>(view->GetSupervisor()) : nullptr) {
            Str255 name;
            view->GetTitle(name);
            title.assign(reinterpret_cast<const char*>(name + 1), name[0]);
            return document;
        }
    }
    return nullptr;
}

// The dialog's window grows to hold every item, the panel's appended ones too.
void FitDialogToItems(DialogRef dialog)
{
    Rect bounds;
    GetPortBounds(GetDialogPort(dialog), &bounds);
    // Starting from the present size means the dialog can only grow. In a dialog 300 wide, an item
    // that ends at 400 makes it 410 wide, margin included.
    short right = bounds.right;
    short bottom = bounds.bottom;
    for (DialogItemIndex item = 1; item <= CountDITL(dialog); ++item) {
        DialogItemType type = 0;
        Handle handle = nullptr;
        Rect box;
        GetDialogItem(dialog, item, &type, &handle, &box);
        right = std::max(right, short(box.right + kMargin));
        bottom = std::max(bottom, short(box.bottom + kMargin));
    }
    SizeWindow(GetDialogWindow(dialog), short(right - bounds.left), short(bottom - bounds.top), true);
}

// A click in a check box of a panel turns it over, as the Dialog Manager leaves to the dialog's owner.
void ToggleCheckBox(DialogRef dialog, DialogItemIndex item)
{
    DialogItemType type = 0;
    Handle handle = nullptr;
    Rect box;
    GetDialogItem(dialog, item, &type, &handle, &box);
    // A disabled item has the itemDisable bit added to its type, so the bit is masked out before
    // comparing: 133 and 5 both count as a check box.
    if ((type & ~itemDisable) == ctrlItem + chkCtrl && handle) {
        auto control = reinterpret_cast<ControlRef>(handle);
        SetControlValue(control, GetControlValue(control) ? 0 : 1);
    }
}

std::string Text(short index)
{
    Str255 text;
    GetIndString(text, CTaskRunnerWindow::kTexts, index);
    // A Str255 keeps its length in the first byte and has no closing zero, so the length is passed
    // along.
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

} // namespace

// The rows of a string list: the texts, and the array of pointers to them that the list shows.
class CTaskRunnerWindow::Rows {
public:
    explicit Rows(CMyStringListBox* list)
        : itsList(list)
    {
        // The array's elements are pointers; the strings they point to belong to itsTexts.
        list->SetArray(new CArray(sizeof(CBetterString*)), true);
    }
    void Set(const std::vector<std::string>& texts)
    {
        // Removes rows from the end, the array's pointer before the string it points to, so that
        // the list never holds a pointer to a deleted string. Array items count from 1: with three
        // rows, items 3, 2 and 1 go in turn.
        while (!itsTexts.empty()) {
            itsList->GetArray()->DeleteItem(long(itsTexts.size()));
            itsTexts.pop_back();
        }
        for (const std::string& text : texts)
            Append(text);
    }
    void Append(const std::string& text)
    {
        // Each string has its own allocation, so its address stays the same when the vector grows
        // and the pointers already in the array remain good.
        itsTexts.push_back(std::make_unique<CBetterString>(text.c_str()));
        CBetterString* row = itsTexts.back().get();
        itsList->GetArray()->Add(&row);
    }
    long Count() const { return long(itsTexts.size()); }

private:
    CMyStringListBox* itsList;
    std::vector<std::unique_ptr<CBetterString>> itsTexts;
};

// The pane that fills the window and holds everything in it: when the window's size changes it lays its contents
// out again.
class CTaskRunnerWindow::Body : public CPane {
public:
    Body(CWindow* window, CTaskRunnerWindow& owner, short width, short height)
        : CPane(window, &owner, width, height, 0, 0, sizELASTIC, sizELASTIC)
        , itsOwner(owner)
    {
        // A click finds the pane it lands in through its enclosures: one that took none would keep every click
        // from the lists and buttons inside it.
        SetWantsClicks(true);
    }
    void ChangeSize(const Rect* delta, Boolean redraw) override
    {
        // The base class goes first, because Layout reads the pane's new size.
        CPane::ChangeSize(delta, redraw);
        itsOwner.Layout();
    }

private:
    CTaskRunnerWindow& itsOwner;
};

namespace {

// Gives the pane the place and size asked for, in its enclosure's coordinates.
void SetPaneRect(CPane* pane, short left, short top, short width, short height)
{
    short oldWidth = 0, oldHeight = 0;
    pane->GetLengths(&oldWidth, &oldHeight);
    pane->Place(left, top, true);
    // ChangeSize takes the differences of the edges, not a size. Going from 100 by 100 to 80 by 20
    // gives right = -20 and bottom = -80, with left and top unmoved.
    const Rect delta { 0, 0, short(height - oldHeight), short(width - oldWidth) };
    if (delta.right != 0 || delta.bottom != 0)
        pane->ChangeSize(&delta, true);
}

// The scroll pane that MakeList put around the list; Layout places this pane rather than the list
// itself.
CPane* Scroller(CMyStringListBox* list)
{
    return dynamic_cast<CPane*>(list->GetEnclosure());
}

} // namespace

CTaskRunnerWindow::CTaskRunnerWindow(CTaskRunnerModule& module)
    : CDirector(gApplication)
    , itsModule(module)
    , itsRunner(module.Runner())
{
    MakeWindow();
    // Set after the window and its rows are made. The function holds this, which is why the
    // destructor has to take it back.
    itsRunner.SetWatcher([this](const std::string& line) { AddTraceLine(line); });
}

CTaskRunnerWindow::~CTaskRunnerWindow()
{
    // The timer carries this window as its data, so it must be removed before the window goes, or
    // Fire would be called with a deleted object.
    if (itsTimer)
        RemoveEventLoopTimer(itsTimer);
    itsRunner.SetWatcher(nullptr);
    itsModule.WindowGone();
}

void CTaskRunnerWindow::MakeWindow()
{
    CPlugLoader own(&itsModule);
    auto* window = new CDirectedPluginWindow(kWindowID, false, this);
    itsWindow = window;
    window->SetPlugIn(itsModule.GetPlugIn());
    Rect limits;
    // In a window's size limits, top and left hold the least height and width, bottom and right
    // the greatest. Only the least sizes are replaced here.
    window->GetSizeRect(&limits);
    limits.top = kLeastHeight;
    limits.left = kLeastWidth;
    window->SetSizeRect(&limits);
    Rect bounds;
    GetPortBounds(GetWindowPort(window->GetMacWindow()), &bounds);
    itsBody = new Body(window, *this, short(bounds.right - bounds.left), short(bounds.bottom - bounds.top));
    // The lists and buttons need itsBody as their enclosure, so they come after it. The trace list
    // is made last of all, which is what Layout tests before it places anything.
    itsTaskList = MakeList();
    itsStepList = MakeList();
    MakeButtons();
    itsTraceList = MakeList();
    Layout();
    // It opens clear of the palettes.
    window->PlaceWhenShown();
    itsTaskRows = std::make_unique<Rows>(itsTaskList);
    itsStepRows = std::make_unique<Rows>(itsStepList);
    itsTraceRows = std::make_unique<Rows>(itsTraceList);
    itsModule.RegisterWindow(window);
}

CMyStringListBox* CTaskRunnerWindow::MakeList()
{
    // Layout gives it its place and size.
    auto* scroller = new CBetterScrollPane(
        itsBody, this, 100, 100, 0, 0, sizFIXEDLEFT, sizFIXEDTOP, false, true, false);
    auto* list = new CMyStringListBox(scroller, this);
    scroller->InstallPanorama(list);
    // Selected and the buttons that act on one row count on there being at most one selected cell.
    list->SetSelectionFlags(CTable::kSingleCellOnly);
    list->SetCanBeGopher(true);
    list->SetDrawActiveBorder(true);
    // Makes the list a provider of this director, so that a change of selection arrives in
    // ProviderChanged.
    DependUpon(list);
    return list;
}

void CTaskRunnerWindow::MakeButtons()
{
    // One number picks both the title (from 1) and the command (from kAddCommand). The titles, the
    // commands and the enabled array in UpdateButtons must therefore keep the same order.
    for (short n = 0; n < kButtons; ++n) {
        Str255 title;
        GetIndString(title, kButtonTitles, short(n + 1));
        auto* button = new CButton(kButtonWidth, kButtonHeight, 0, 0, title, true, pushButProc, itsBody, this);
        button->SetClickCmd(kAddCommand + n);
        itsButtons.push_back(button);
    }
}

void CTaskRunnerWindow::Layout()
{
    // A size change can arrive while the window is still being built; until the last list exists
    // there is nothing complete to lay out.
    if (!itsBody || !itsTraceList)
        return;
    short width = 0, height = 0;
    itsBody->GetLengths(&width, &height);
    // Laying out for at least the least size keeps the widths and heights below from turning
    // negative.
    width = std::max<short>(width, kLeastWidth);
    height = std::max<short>(height, kLeastHeight);
    // At the least width of 440 both lists are (440 - 30) / 2 = 205 wide. The step list is given
    // what remains of the width, so an odd pixel goes to it: at 441 it is 206 wide.
    const short listWidth = short((width - 3 * kMargin) / 2);
    // The lists get two thirds of the height the buttons leave, the trace the third below them.
    const short shared = short(height - 4 * kMargin - kButtonsHeight);
    // At the least height of 300, shared is 300 - 40 - 45 = 215 and the lists get 143. The buttons
    // then begin at 163 and the trace at 218, with 72 left for it.
    const short listHeight = short(shared * 2 / 3);
    SetPaneRect(Scroller(itsTaskList), kMargin, kMargin, listWidth, listHeight);
    SetPaneRect(Scroller(itsStepList), short(2 * kMargin + listWidth), kMargin,
        short(width - 3 * kMargin - listWidth), listHeight);
    const short buttonsTop = short(2 * kMargin + listHeight);
    for (size_t n = 0; n < itsButtons.size(); ++n) {
        // Buttons fill row by row. The eighth (n = 7) lands in column 2 of row 1, at left 10 + 2 *
        // 85 = 180 and 25 below the first row's top.
        const auto column = short(n % kButtonsARow);
        const auto row = short(n / kButtonsARow);
        SetPaneRect(itsButtons[n], short(kMargin + column * (kButtonWidth + kButtonGap)),
            short(buttonsTop + row * (kButtonHeight + kButtonGap)), kButtonWidth, kButtonHeight);
    }
    const short traceTop = short(buttonsTop + kButtonsHeight + kMargin);
    SetPaneRect(Scroller(itsTraceList), kMargin, traceTop, short(width - 2 * kMargin),
        short(height - kMargin - traceTop));
}

void CTaskRunnerWindow::ShowWindow()
{
    // Gathered anew at each showing, and before the steps are shown, since ShowSteps looks up
    // module tasks' names in the catalogue.
    itsCatalogue.Gather(itsRunner, kCatalogue, Installed);
    ShowTasks();
    ShowSteps();
    itsWindow->Select();
}

void CTaskRunnerWindow::ShowTasks()
{
    std::vector<std::string> texts;
    for (const CTaskCatalogue::Entry& entry : itsCatalogue.Entries())
        texts.push_back(entry.module + ": " + entry.name);
    itsTaskRows->Set(texts);
    UpdateButtons();
}

void CTaskRunnerWindow::ShowSteps()
{
    std::vector<std::string> texts;
    for (size_t n = 0; n < itsRunner.StepCount(); ++n) {
        std::string description;
        // A step that cannot describe itself still gets its row. Leaving it out would shift the
        // rows after it away from their step numbers.
        try {
            description = itsRunner.Describe(n);
        } catch (const CException&) {
        }
        const CTaskCatalogue::Entry* entry = itsCatalogue.Find(itsRunner.StepModule(n), itsRunner.StepNumber(n));
        // The name comes from the task object if the step has one, else from the catalogue, else
        // from the runner, which covers a module task the catalogue does not list.
        std::string name = itsRunner.StepTask(n) ? std::string(itsRunner.StepTask(n)->GetName().View())
            : entry                              ? entry->name
                                                 : itsRunner.StepName(n);
        // A description that only repeats the name is dropped. A third step named Blur and
        // described as "Blur by 2" reads "3. Blur: Blur by 2".
        if (!description.empty() && description != name)
            name += ": " + description;
        texts.push_back(std::to_string(n + 1) + ". " + name);
    }
    itsStepRows->Set(texts);
    UpdateButtons();
}

long CTaskRunnerWindow::Selected(CMyStringListBox* list) const
{
    // Row 0 is tested by itself and then GetSelect searches, leaving the row it found in cell. The
    // answer counts from 0, and is -1 without a selection or a list.
    Point cell { 0, 0 };
    if (!list || !(list->IsSelected(cell) || list->GetSelect(true, &cell)))
        return -1;
    return cell.v;
}

void CTaskRunnerWindow::Select(CMyStringListBox* list, long row)
{
    // Callers pass count - 1 for the last row, which is -1 for an empty list and then clears the
    // selection.
    if (row < 0)
        return list->DeselectAll(true);
    Point cell { SInt16(row), 0 };
    list->SelectCell(cell, false, true);
    list->ScrollToSelection();
}

void CTaskRunnerWindow::UpdateButtons()
{
    const bool running = itsRunner.Running();
    const long step = Selected(itsStepList);
    const long count = long(itsRunner.StepCount());
    // A run taken step by step goes on with Step or Run; the list stays as it is while a run is under way.
    const bool playable = !itsWholeRun && count > 0;
    // In the order of the buttons: add, remove, up, down, set up, step, run, stop, open, save.
    // With the last of three steps selected, step + 1 < count is 3 < 3, so down is off; with the
    // first selected, up is off.
    const bool enabled[kButtons] = { !running && Selected(itsTaskList) >= 0, !running && step >= 0,
        !running && step > 0, !running && step >= 0 && step + 1 < count, !running && step >= 0, playable, playable,
        running, !running, !running && count > 0 };
    for (size_t n = 0; n < itsButtons.size(); ++n) {
        if (enabled[n])
            itsButtons[n]->Enable();
        else
            itsButtons[n]->Disable();
    }
}

void CTaskRunnerWindow::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // The trace list is a provider too, but no button depends on its selection, so its changes go
    // to the base class.
    if (reason == kTableSelectionChanged && (provider == itsTaskList || provider == itsStepList)) {
        UpdateButtons();
        return;
    }
    CDirector::ProviderChanged(provider, reason, info);
}

void CTaskRunnerWindow::AddTraceLine(const std::string& line)
{
    if (!itsTraceRows)
        return;
    itsTraceRows->Append(line);
    // Selecting the new row also scrolls to it, which keeps the latest line in view.
    Select(itsTraceList, itsTraceRows->Count() - 1);
}

void CTaskRunnerWindow::AddChosenTask()
{
    // ShowTasks adds one row for each catalogue entry in the same order, so the row serves as the
    // index. The bounds check covers a catalogue that no longer matches the rows.
    const long row = Selected(itsTaskList);
    if (row < 0 || size_t(row) >= itsCatalogue.Entries().size())
        return;
    const CTaskCatalogue::Entry& entry = itsCatalogue.Entries()[size_t(row)];
    if (entry.task) {
        itsRunner.AddStep(entry.task);
    } else {
        CPlugIn* plugIn = ApplicationPlugIn(entry.signature);
        if (!plugIn)
            return;
        // The runner keeps this function with the step and reaches the module through it, so the
        // captured plug-in must stay loaded as long as the step is in the list.
        itsRunner.AddModuleStep([plugIn](short message, void* data) { return plugIn->CallPlugIn(message, data); },
            entry.number, entry.signature);
    }
    ShowSteps();
    Select(itsStepList, long(itsRunner.StepCount()) - 1);
}

// Lets the user change a step's settings. A task object is handed its step's data and does the
// rest itself. For a module's task, the panel's items are appended to this module's own dialog,
// and the module is told of entering, clicks, acceptance and leaving through SendSetup. The guards
// dispose of the dialog and the copies on each way out, an exception included.
void CTaskRunnerWindow::SetUpStep(size_t step)
{
    if (MAutomatorTask* task = itsRunner.StepTask(step)) {
        task->SetupTask(&itsRunner.StepData(step));
        return ShowSteps();
    }
    const CTaskCatalogue::Entry* entry = itsCatalogue.Find(itsRunner.StepModule(step), itsRunner.StepNumber(step));
    // A task the catalogue does not know, or one without a panel, has nothing to set up and the
    // call ends quietly.
    const short panelID = entry ? entry->panel : short(0);
    CPlugIn* plugIn = ApplicationPlugIn(itsRunner.StepModule(step));
    if (!panelID || !plugIn)
        return;
    DialogRef dialog = nullptr;
    Handle panel = nullptr;
    {
        // The dialog's frame comes from this module and the panel from the task's, so each is
        // fetched under its own loader, and the first loader ends before the second begins.
        CPlugLoader own(&itsModule);
        dialog = GetNewDialog(kSetupDialogID, nullptr, WindowRef(-1));
    }
    if (!dialog)
        return;
    ScopeGuard dispose([dialog] { DisposeDialog(dialog); });
    {
        CPlugLoader module(plugIn);
        panel = GetResource('DITL', panelID);
        if (panel)
            HandToHand(&panel);
    }
    if (!panel)
        return;
    ScopeGuard disposePanel([panel] { DisposeHandle(panel); });
    // Taken before the panel is appended, so that the panel's items can be numbered from 1. If the
    // dialog has 2 items of its own, a hit on item 5 reaches the module as item 3.
    const short firstItem = short(CountDITL(dialog));
    AppendDITL(dialog, panel, appendDITLBottom);
    // The panel's parameter fields get their menus of variables; Cancel gives the parameters back as they were.
    CParamList& params = itsRunner.StepData(step).params;
    CParamList before(params);
    ScopeGuard dropCopies([&before] { before.DeleteParameters(); });
    // The fields are built once the panel's items are in the dialog, and the dialog is fitted
    // after that, so that it is measured with its final items.
    params.BuildParamItems(dialog);
    FitDialogToItems(dialog);
    SetDialogDefaultItem(dialog, kOKItem);
    ::ShowWindow(GetDialogWindow(dialog));
    itsRunner.SendSetup(step, kAutoMsgEnterSetupPanel, dialog, firstItem);
    DialogItemIndex item = 0;
    while (item != kOKItem && item != kCancelItem) {
        ModalDialog(nullptr, &item);
        // The dialog's own items, OK and Cancel among them, are not the module's business; the
        // loop's condition deals with those two.
        if (item <= firstItem)
            continue;
        // The box is turned over first, so the module finds its new value when it hears of the
        // click.
        ToggleCheckBox(dialog, item);
        itsRunner.SendSetup(step, kAutoMsgClickSetupPanel, dialog, firstItem, short(item - firstItem));
    }
    if (item == kOKItem) {
        // The fields go into the parameters before the module is told of the acceptance. After
        // Cancel the acceptance is not sent at all, while the exit message below goes out either
        // way.
        params.SaveParamItems(dialog);
        itsRunner.SendSetup(step, kAutoMsgAcceptSetupPanel, dialog, firstItem);
    } else {
        params.DeleteParameters();
        params.AppendCopies(before);
    }
    itsRunner.SendSetup(step, kAutoMsgExitSetupPanel, dialog, firstItem);
    ShowSteps();
}

void CTaskRunnerWindow::StartRun(bool whole)
{
    // Only a new run picks a target and begins at the first step. With a run under way, Step and
    // Run carry on from the next step with the target it already has.
    if (!itsRunner.Running()) {
        std::string title;
        CBenchMainDocument* document = FrontImageDocument(title);
        itsRunner.SetTarget(document);
        // Having no image document is reported but does not prevent the run, which then starts
        // with a null target.
        if (!document)
            AddTraceLine(Text(kNoDocumentText));
        else
            itsRunner.Report(Text(kPlaysOnText) + " \"" + title + "\"");
        itsRunner.BeginRun();
    }
    itsWholeRun = whole;
    if (!whole)
        return RunOneStep();
    // An interval of 0 makes the timer fire once. It is installed on the first whole run and kept;
    // later firings are asked for by setting its next time.
    if (!itsTimer)
        InstallEventLoopTimer(GetMainEventLoop(), 0, 0, NewEventLoopTimerUPP(Fire), this, &itsTimer);
    else
        SetEventLoopTimerNextFireTime(itsTimer, 0);
    UpdateButtons();
}

void CTaskRunnerWindow::Fire(EventLoopTimerRef, void* window)
{
    auto* runner = static_cast<CTaskRunnerWindow*>(window);
    // A cancel by the user is only noted here. The RunOneStep that follows lets the runner see it
    // and end the run instead of starting another step.
    if (CheckEventQueueForUserCancel())
        runner->itsRunner.Stop();
    runner->RunOneStep();
    // Each firing plays one step and asks for the next only while a whole run goes on, so events
    // are handled in between and the timer falls idle at the end.
    if (runner->itsRunner.Running() && runner->itsWholeRun)
        SetEventLoopTimerNextFireTime(runner->itsTimer, 0);
}

void CTaskRunnerWindow::RunOneStep()
{
    // Read before the step runs, because RunNextStep moves it on and the row to select is the one
    // that was played.
    const size_t step = itsRunner.NextStep();
    itsRunner.RunNextStep();
    Select(itsStepList, long(step));
    // A status other than 0 means the run ended early. The name is taken from LastStep, where the
    // runner notes the step that failed or was stopped.
    if (const long status = itsRunner.LastStatus()) {
        const std::string name = itsRunner.StepName(itsRunner.LastStep());
        itsRunner.Report(status == userCanceledErr ? name + " did not run: the run was stopped"
                                                   : name + " failed: " + itsRunner.FailureWords(status));
    }
    // Clears itsWholeRun before the buttons are updated, or Step and Run would stay disabled after
    // a whole run.
    if (!itsRunner.Running())
        EndRun();
    UpdateButtons();
}

void CTaskRunnerWindow::EndRun()
{
    itsWholeRun = false;
}

bool CTaskRunnerWindow::OpenList(const std::string& path)
{
    std::string error;
    // A refused list is reported in the trace with its reason, and the rows are left alone.
    if (!itsRunner.OpenListFile(path, error)) {
        itsRunner.Report(Text(kRefusedText) + " " + path + ": " + error);
        return false;
    }
    ShowSteps();
    return true;
}

bool CTaskRunnerWindow::SaveList(const std::string& path)
{
    const std::string text = itsRunner.List().Format();
    // An FSRef can only refer to something that exists, so the reference is made for the folder
    // and the file's name is added to it. "/Lists/Daily" splits into "/Lists" and "Daily"; a path
    // without a slash is refused as a missing folder.
    const size_t slash = path.rfind('/');
    FSRef parent;
    if (slash == std::string::npos
        || FSPathMakeRef(reinterpret_cast<const UInt8*>(path.substr(0, slash).c_str()), &parent, nullptr) != noErr) {
        itsRunner.Report(path + ": " + CSessionTaskRunner::ErrorWords(dirNFErr));
        return false;
    }
    try {
        MFileSpec file(MFileSpec(parent), CBetterString(path.substr(slash + 1).c_str()));
        file.ReplaceFile(text.data(), text.size(), kApplicationSignature, kListFileType);
    } catch (const CException&) {
        // The exception itself is not looked at: the code to put into words is in gLastError.
        itsRunner.Report(path + ": " + CSessionTaskRunner::ErrorWords(gLastError));
        return false;
    }
    return true;
}

void CTaskRunnerWindow::DoCommand(long command)
{
    const long step = Selected(itsStepList);
    switch (command) {
    case kAddCommand:
        return AddChosenTask();
    case kRemoveCommand:
        if (step >= 0) {
            itsRunner.RemoveStep(size_t(step));
            ShowSteps();
        }
        return;
    case kUpCommand:
    case kDownCommand:
        if (step >= 0) {
            const long to = command == kUpCommand ? step - 1 : step + 1;
            // Moving the first step up gives -1 and moving the last one down gives the count; both
            // are refused.
            if (to < 0 || to >= long(itsRunner.StepCount()))
                return;
            itsRunner.MoveStep(size_t(step), size_t(to));
            ShowSteps();
            // The selection follows the moved step, so that clicking again moves the same step
            // further.
            Select(itsStepList, to);
        }
        return;
    case kSetUpCommand:
        if (step < 0)
            return;
        // A failure during set-up ends as a line in the trace, and the window stays usable.
        try {
            SetUpStep(size_t(step));
        } catch (const CException&) {
            itsRunner.Report(itsRunner.StepName(size_t(step)) + ": " + CSessionTaskRunner::ErrorWords(gLastError));
        }
        return;
    case kStepCommand:
    case kRunCommand:
        return StartRun(command == kRunCommand);
    case kStopCommand:
        // Stop only leaves a request that the runner looks at before its next step. A run taken
        // step by step has no timer to bring it there, hence the direct call of RunOneStep.
        itsRunner.Stop();
        // A run taken step by step ends at once; a whole run before its next task.
        if (!itsWholeRun && itsRunner.Running())
            RunOneStep();
        return;
    case kOpenCommand: {
        CNavigation navigation;
        MFileSpec file;
        unsigned long type = 0;
        if (navigation.PickSingleFileToOpen(file, &type))
            OpenList(file.GetPathName());
        return;
    }
    case kSaveCommand: {
        CNavigation navigation;
        MFileSpec file;
        if (navigation.PickSingleFileForSave(file, kListFileType))
            SaveList(file.GetIntendedPathName());
        return;
    }
    default:
        CDirector::DoCommand(command);
    }
}
