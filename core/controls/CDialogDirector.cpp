/*
 * Runs a dialog until a command ends it, through one of two loops chosen by whether itsDialog is
 * set when the modal call is made. RunToolboxDialog turns ModalDialog's item hits into commands,
 * while DoChangeableModalDialog pumps events for a CDialog window. Both turn as long as dismissCmd
 * is 0 and return its final value, so a command that is to end a dialog has to be nonzero.
 * DoCommand, Close and a quit store that value, mostly through EndDialog, which only records the
 * command and leaves the loop to notice it.
 */
#include "controls/CDialogDirector.h"

#include "controls/CDialog.h"
#include "foundation/AlertFunctions.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/ui/Menus.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"
#include "views/CBartender.h"
#include "views/CSwitchboard.h"
#include "views/CWindow.h"

#include <memory>

CDialogDirector* CDialogDirector::cModalDirector = nullptr;

namespace {

enum : long { kCloseCmd = 4 };
enum : UInt8 { kTabCharacter = 9 };

} // namespace

CDialogDirector::CDialogDirector(CDirectorOwner* owner)
    : CDirector(owner)
    , dismissCmd(0)
    , savedMenuState(0)
    , itsDialog(nullptr)
    , itsOKCommand(kOKCommand)
    , running(false)
{
}

CDialogDirector::~CDialogDirector()
{
    if (itsDialog)
        DisposeDialog(itsDialog);
}

void CDialogDirector::IDialogDirector(CDirectorOwner* owner)
{
    IDirector(owner);
    dismissCmd = 0;
}

// ---- The modal loop ----------------------------------------------------------------------------------------------

long CDialogDirector::DoModalDialog(long defaultCommand)
{
    if (itsDialog)
        return RunToolboxDialog(defaultCommand);
    return DoChangeableModalDialog(defaultCommand, false);
}

long CDialogDirector::DoChangeableModalDialog(long defaultCommand, Boolean changeable)
{
    if (itsDialog)
        return RunToolboxDialog(defaultCommand);
    auto* dialog = dynamic_cast<CDialog*>(itsWindow);
    // The raised failure has to leave the method here: dialog is used unchecked below, and neither
    // the menus nor the modal state have been touched yet.
    if (!dialog)
        Failure(paramErr, 0);
    Boolean wasChanged = GetChanged();
    dialog->SetDefaultCmd(defaultCommand);
    BeginModalDialog();
    DisableTheMenus();
    // Guards run in reverse order of declaration, so on the way out the application leaves its
    // modal loop first and the menus come back last.
    ScopeGuard enableMenus([this] { EnableTheMenus(); });
    // Without an application object (a tool, or a test, putting up a question) the loop fetches and dispatches
    // the events itself, as the Dialog Manager's own modal loop does, and the dialog takes the keys at once.
    std::unique_ptr<CSwitchboard> ownSwitchboard;
    if (!gApplication)
        ownSwitchboard = std::make_unique<CSwitchboard>();
    dialog->Select();
    // This has to come before FocusFirstField, which hands over the focus only when the director
    // is active.
    if (ownSwitchboard && !dialog->IsActive())
        dialog->Activate();
    FocusFirstField();
    dismissCmd = 0;
    if (gApplication)
        gApplication->EnterModalLoop();
    ScopeGuard leaveLoop([] {
        if (gApplication)
            gApplication->LeaveModalLoop();
    });
    while (dismissCmd == 0) {
        // The try sits inside the loop, so a failure in one event is reported and the dialog goes
        // on. kSilentFailure gets no alert; an exception of another type leaves the loop through
        // the guards.
        try {
            if (ownSwitchboard)
                ownSwitchboard->ProcessEvent();
            else
                gApplication->Process1Event();
            if (itsWindow)
                itsWindow->Prepare(true);
            if (gApplication && gApplication->QuitAskedInModalLoop())
                EndForQuit();
        } catch (const CException& failure) {
            HiliteMenu(0);
            if (failure.error != kSilentFailure)
                ErrorAlert(short(failure.error), failure.message);
        }
    }
    // With changeable true, a director unchanged at the start whose user edits and then cancels
    // (101) is unchanged again, while OK (100) keeps the new mark. With changeable false the old
    // mark returns for both.
    if (dismissCmd == kCancelCommand || !changeable)
        SetChanged(wasChanged);
    return dismissCmd;
}

// A quit was asked: the dialog ends as its Cancel button would, also when its cancel handling keeps it up.
void CDialogDirector::EndForQuit()
{
    DoCommand(kCancelCommand);
    if (dismissCmd == 0)
        dismissCmd = kCancelCommand;
}

void CDialogDirector::BeginModalDialog()
{
    if (itsWindow)
        itsWindow->SetModal(true);
}

void CDialogDirector::BeginDialog()
{
    if (itsWindow)
        itsWindow->Select();
    FocusFirstField();
    dismissCmd = 0;
}

void CDialogDirector::FocusFirstField()
{
    auto* dialog = dynamic_cast<CDialog*>(itsWindow);
    if (!dialog)
        return;
    tGopherInfo info;
    info.current = gGopher;
    dialog->FindGophers(&info);
    CBureaucrat* first = info.first ? static_cast<CBureaucrat*>(info.first) : dialog;
    // Remembered even when the director is inactive: BecomeGopher later passes the focus on to
    // itsGopher. With no field that can take it, the dialog itself stands in.
    itsGopher = first;
    SelectAllText(info.first);
    if (IsActive())
        first->BecomeGopher(true);
}

Boolean CDialogDirector::Validate()
{
    auto* dialog = dynamic_cast<CDialog*>(itsWindow);
    // A window that is not a CDialog has no fields to check here and counts as valid.
    return !dialog || dialog->Validate();
}

Boolean CDialogDirector::EndDialog(long command, Boolean validate)
{
    // The Dialog Manager branch ignores validate and always accepts, so a subclass that wants to
    // refuse OK has to do so before this call.
    if (itsDialog) {
        dismissCmd = command;
        return true;
    }
    if (!itsWindow)
        return true;
    if (validate && !Validate())
        return false;
    dismissCmd = command;
    return true;
}

void CDialogDirector::DisableTheMenus()
{
    // The result of SetMenuBarState is kept for EnableTheMenus to hand back. The two calls belong
    // in pairs: enabling without an earlier disabling would pass the initial 0, the same state
    // that disabling sets.
    if (gBartender)
        savedMenuState = gBartender->SetMenuBarState(0);
}

void CDialogDirector::EnableTheMenus()
{
    if (gBartender)
        gBartender->SetMenuBarState(savedMenuState);
}

// ---- Chain of command ----------------------------------------------------------------------------------------

void CDialogDirector::DoCommand(long command)
{
    // itsOKCommand can differ from 100. After DoModalDialog(200), item 1 sends 200, which is
    // accepted here and becomes the result. CommitEdits goes first so that the last field's change
    // is told before the dialog ends.
    if (itsDialog && (command == itsOKCommand || command == kOKCommand)) {
        CommitEdits();
        EndDialog(command, true);
    } else if (command == kOKCommand) {
        EndDialog(kOKCommand, true);
    } else if (command == kCancelCommand) {
        // Cancel skips validation, so an invalid field cannot hold the user in the dialog. Only
        // this branch hides the window; after OK it stays up for the caller.
        EndDialog(kCancelCommand, false);
        if (itsWindow)
            itsWindow->Hide();
    } else {
        CDirector::DoCommand(command);
    }
}

void CDialogDirector::UpdateMenus()
{
    // Under a modal window the inherited update is not run, so it cannot enable commands while the
    // menus are meant to be off.
    if (!itsWindow || itsWindow->IsModal())
        return;
    CDirector::UpdateMenus();
}

Boolean CDialogDirector::BecomeGopher(Boolean become)
{
    // The test against this keeps the call from recursing endlessly when the director is its own
    // gopher.
    if (become && itsGopher && itsGopher != this)
        return itsGopher->BecomeGopher(true);
    return CDirector::BecomeGopher(become);
}

Boolean CDialogDirector::Close(Boolean quitting)
{
    if (itsDialog)
        return CDirector::Close(quitting);
    // The window is brought forward before validation, so that a field found invalid is reported
    // in the front window.
    if (itsWindow && !itsWindow->IsActive())
        itsWindow->Select();
    if (!EndDialog(kOKCommand, true))
        return false;
    if (itsWindow && itsWindow->IsModal()) {
        // Replaces the 100 just stored by EndDialog, so the caller can tell a close from OK. The
        // inherited Close is not called, because the modal loop is still running on this window.
        dismissCmd = kCloseCmd;
        return true;
    }
    return CDirector::Close(quitting);
}

// ---- Dialog Manager dialogs --------------------------------------------------------------------------------------

namespace {

// Marks the director as running for the length of its modal loop and puts the outer one back after it.
class ToolboxModalScope {
public:
    // current is a reference to the shared pointer, while outer is a copy of its value. If
    // director A's loop starts director B's, outer holds A while current reads B, and the
    // destructor puts A back.
    ToolboxModalScope(CDialogDirector*& current, CDialogDirector* director, Boolean& running, DialogRef dialog)
        : current(current)
        , outer(current)
        , running(running)
        , dialog(dialog)
    {
        current = director;
        running = true;
        ShowWindow(GetDialogWindow(dialog));
        SelectWindow(GetDialogWindow(dialog));
    }
    ~ToolboxModalScope()
    {
        HideWindow(GetDialogWindow(dialog));
        running = false;
        current = outer;
    }
    ToolboxModalScope(const ToolboxModalScope&) = delete;
    ToolboxModalScope& operator=(const ToolboxModalScope&) = delete;

private:
    CDialogDirector*& current;
    CDialogDirector* outer;
    Boolean& running;
    DialogRef dialog;
};

} // namespace

long CDialogDirector::RunToolboxDialog(long okCommand)
{
    // A second call while the loop runs answers Cancel without touching dismissCmd, so the running
    // loop is not disturbed.
    if (running)
        return kCancelCommand;
    itsOKCommand = okCommand;
    dismissCmd = 0;
    SetDialogDefaultItem(itsDialog, ok);
    SetDialogCancelItem(itsDialog, cancel);
    // Declared before leaveLoop, so the window is hidden and the outer director restored only
    // after LeaveModalLoop has run.
    ToolboxModalScope scope(cModalDirector, this, running, itsDialog);
    if (gApplication)
        gApplication->EnterModalLoop();
    ScopeGuard leaveLoop([] {
        if (gApplication)
            gApplication->LeaveModalLoop();
    });
    while (dismissCmd == 0) {
        DialogItemIndex hit = 0;
        ModalDialog(ModalFilter, &hit);
        if (hit == ok)
            DoCommand(itsOKCommand);
        else if (hit == cancel)
            DoCommand(kCancelCommand);
        else if (hit > 0)
            DoItemHit(hit);
    }
    return dismissCmd;
}

void CDialogDirector::DoItemHit(short)
{
}

void CDialogDirector::CommitEdits()
{
}

Boolean CDialogDirector::ModalFilter(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit)
{
    // The filter is static and gets no director from ModalDialog, so it finds it through
    // cModalDirector. Events for a dialog that is not this director's are left to the default
    // handling.
    CDialogDirector* director = cModalDirector;
    if (!director || director->itsDialog != dialog)
        return false;
    // A quit asked while the dialog is up ends it as its Cancel button would; the quit is asked again afterwards.
    if (gApplication && CApplication::IsQuitEvent(*event)) {
        gApplication->KeepQuitForAfterModalLoops();
        *itemHit = cancel;
        return true;
    }
    // The other windows are drawn while the dialog is up, so that what a choice in it changes shows at once.
    if (event->what == updateEvt) {
        auto window = reinterpret_cast<WindowRef>(event->message);
        if (window != GetDialogWindow(dialog)) {
            if (CWindow* other = GetTCLWindowFromMacWindow(window))
                other->Update();
        }
        return false;
    }
    // The filter sees the event before the Dialog Manager moves the caret, so CommitEdits still
    // finds the field being left. Returning false afterwards lets the click or Tab take its usual
    // effect. Return is not listed because OK commits through DoCommand.
    bool leavesField = event->what == mouseDown
        || ((event->what == keyDown || event->what == autoKey) && (event->message & charCodeMask) == kTabCharacter);
    if (leavesField)
        director->CommitEdits();
    return false;
}
