/*
 * Gathers time-stamped messages in memory, shows them in a window and writes them to a file or the
 * clipboard. Messages of every kind end in SetupMessage, which stamps, stores and broadcasts them.
 * One at error level also sets autoOpenPending, and DoAutoOpen leaves the showing of the window to
 * an idle chore. Failures raised elsewhere arrive through installed writers that look up
 * gSessionLog, and are dropped while it is null. The window must have been made by NewFile before
 * Show has any effect.
 */
#include "app/CSessionLog.h"

#include "app/ApplicationVersion.h"
#include "app/CDoranthApp.h"
#include "app/COpenSessionChore.h"
#include "app/CSessionLogFile.h"
#include "app/CSessionLogPanorama.h"
#include "controls/CBetterCheckBox.h"
#include "controls/CBetterScrollPane.h"
#include "controls/CColourPane.h"
#include "documents/CBetterWindow.h"
#include "files/CFileFilterManager.h"
#include "foundation/AlertFunctions.h"
#include "foundation/CSimpleTimer.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/LCFString.h"
#include "foundation/MFileSpec.h"
#include "foundation/ScopeGuard.h"
#include "foundation/SystemChecks.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/DateTimeUtils.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Navigation.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"
#include "views/CBartender.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"

#include <algorithm>
#include <ctime>
#include <memory>

// The log that this points to clears it on destruction, so users test it first.
CSessionLog* gSessionLog = nullptr;

// The registered owner and organisation, from the user information of the log-in when that is linked in.
void GetUserRegistrationName(StringPtr name) __attribute__((weak));
void GetOrganisationName(StringPtr name) __attribute__((weak));

namespace {

enum : short { kFailureStrings = 153, kFailurePrefix = 1, kFailureFallback = 2 };
constexpr short kMillisecondUnits = 1;
enum : short { kApplicationTexts = 136, kSaveLogTitleItem = 35 };
enum : short { kLogTexts = 139, kStartedItem = 1, kVersionItem = 2, kAfterVersionItem = 3 };
enum : short { kDragMissingItem = 12, kDrawingMissingItem = 9, kImagingMissingItem = 11 };
enum : short { kOwnerItem = 22, kOrganisationItem = 23, kBuildDateItem = 36 };
enum : short { kLogWindowID = 132, kButtonBarHeight = 42, kWindowWidth = 406 };
enum : short { kLeastHeight = 100, kGreatestHeight = 1024 };
// The box sits midway in the button bar: 12 above, 18 for the box and 12 below make its height of
// 42.
enum : short { kCheckBoxLeft = 12, kCheckBoxTop = 12, kCheckBoxWidth = 118, kCheckBoxHeight = 18 };
enum : short { kEditTexts = 150, kDebugModeItem = 20 };
enum : long { kToggleDebugModeCommand = 257 };
enum : short { kOwnerLevel = 4096, kBuildDateLevel = 1024 };
constexpr long kDaySeconds = 24 * 60 * 60;
constexpr size_t kLongestDate = 100;

// The build date (days since 1 January 1904) as "16-Dec-2026".
std::string BuildDateText(long days)
{
    DateTimeRec date {};
    // Day 44910 gives 3880224000 seconds, which needs the unsigned type: it is beyond a signed
    // 32-bit value.
    SecondsToDate(UInt32(days * kDaySeconds), &date);
    std::tm calendar {};
    // std::tm counts years from 1900 and months from 0, so 2026 becomes 126 and December becomes
    // 11.
    calendar.tm_year = date.year - 1900;
    calendar.tm_mon = date.month - 1;
    calendar.tm_mday = date.day;
    char text[kLongestDate + 1] = {};
    std::strftime(text, sizeof text, "%d-%b-%Y", &calendar);
    return text;
}

CDoranthApp* Application()
{
    return dynamic_cast<CDoranthApp*>(gApplication);
}

// Failures raised anywhere below the application reach the log through these.
[[maybe_unused]] const bool kFailuresLogged = [] {
    // Installed while static objects are set up, so before a log can exist; each writer therefore
    // looks up gSessionLog at the time of the call.
    InstallSessionLogWriters(
        [](const char* text, long length, short level) {
            if (gSessionLog)
                gSessionLog->AddMessage(text, length, level);
        },
        [](long error, short level, CBetterString* prefix, CBetterString* fallback, CBetterString* suffix) {
            if (gSessionLog)
                gSessionLog->LogEstrError(error, level, prefix, fallback, suffix);
        });
    return true;
}();

} // namespace

CSessionLog::CSessionLog()
    : CDocument(false)
    , startTicks(TickCount())
    , startTime(0)
    , isSessionLog(true)
    , autoOpenPending(false)
    , itsTimer(std::make_unique<CSimpleTimer>(nullptr, kMillisecondUnits))
    , debugModeCheckBox(nullptr)
    , itsOpenChore(nullptr)
{
    // The wall-clock time serves the header line; the ages of messages come from the timer started
    // next.
    GetDateTime(&startTime);
    itsTimer->StartChrono();
}

CSessionLog::~CSessionLog()
{
    // Cleared first, so that a failure during the clean-up below is not written into a log that is
    // going away. Another log's pointer is left alone.
    if (gSessionLog == this)
        gSessionLog = nullptr;
    // A waiting chore holds a pointer to this log. Its destructor takes it off the idle chores,
    // and deleting null does nothing.
    delete itsOpenChore;
    itsMessages.DisposeItems();
}

void CSessionLog::AddMessage(const char* text, long length, short level)
{
    SetupMessage(std::make_unique<CTimeStampMsg>(text, length, level));
}

void CSessionLog::AddMessage(const CBetterString& text, short level)
{
    SetupMessage(std::make_unique<CTimeStampMsg>(text, level));
}

void CSessionLog::AddMessageString(ConstStr255Param text, short level)
{
    SetupMessage(std::make_unique<CTimeStampMsg>(text, level));
}

CTimeStampMsg* CSessionLog::GetMessage(long index) const
{
    return itsMessages.NthItem(index);
}

UInt32 CSessionLog::GetStartUpTime() const
{
    return startTime;
}

long CSessionLog::CountMessages() const
{
    return itsMessages.GetNumItems();
}

void CSessionLog::SetupMessage(std::unique_ptr<CTimeStampMsg> message)
{
    message->SetElapsed(UInt32(itsTimer->ElapsedTime()));
    // The unique_ptr still owns the message here, so it is freed if Add throws. After the release
    // it belongs to the list, which the destructor empties.
    itsMessages.Add(message.get());
    CTimeStampMsg* added = message.release();
    // The level is tested for one bit, so other bits may be set beside it. During start-up only
    // the flag is set, and a later DoAutoOpen acts on it.
    if (added->GetLevel() & kErrorLevelBit) {
        autoOpenPending = true;
        // Errors after start-up open the window too: the check runs from idle time.
        if (gApplication && gApplication->IsRunning())
            DoAutoOpen();
    }
    // Receivers get the address of a local, valid only during the broadcast; the window's panorama
    // is one of them.
    long count = itsMessages.GetNumItems();
    BroadcastChange('amss', &count);
}

void CSessionLog::LogFailure(short level, CBetterString* prefix, CBetterString* fallback, CBetterString* suffix)
{
    // Passing gLastError itself lets LogEstrError use the text kept with the last failure.
    LogEstrError(gLastError, level, prefix, fallback, suffix);
}

void CSessionLog::LogEstrError(
    long error, short level, CBetterString* prefix, CBetterString* fallback, CBetterString* suffix)
{
    // The line is built as prefix, text, the number in parentheses, then the suffix if there is
    // one. A null prefix or fallback is replaced by a string from list 153.
    CBetterString line = prefix ? *prefix : CBetterString(kFailureStrings, kFailurePrefix);
    CBetterString text = fallback ? *fallback : CBetterString(kFailureStrings, kFailureFallback);
    Str255 own;
    // The last failure's text made where it was raised (a port's path and the system's reason) tells most.
    if (error != gLastError || !GetOwnText(gLastMessage, own)) {
        PlugInErrorTexts plugIns;
        // The lookup takes a short, while the line below shows the number in full.
        GetErrorMsgText(short(error), 0, own);
    }
    // An empty lookup leaves the fallback text in place.
    if (own[0] > 0)
        text = CBetterString(own);
    line += text;
    line += " (";
    line += error;
    line += ")";
    if (suffix)
        line += *suffix;
    AddMessage(line, level);
}

void CSessionLog::DoAutoOpen()
{
    // One chore at a time: further errors find itsOpenChore set and add no second one.
    if (!autoOpenPending || itsOpenChore || !gApplication)
        return;
    // The second argument asks for the alert, and is true only while the application is not yet
    // running.
    itsOpenChore = new COpenSessionChore(this, !gApplication->IsRunning());
    gApplication->AssignIdleChore(itsOpenChore);
}

void CSessionLog::OpenChoreEnded(COpenSessionChore* chore)
{
    // The chore calls this just before it deletes itself. Clearing the pointer keeps the
    // destructor from deleting it again, and clearing the flag lets the next error open the window
    // anew.
    if (chore != itsOpenChore)
        return;
    itsOpenChore = nullptr;
    autoOpenPending = false;
}

Boolean CSessionLog::InDebugMode()
{
    auto* application = dynamic_cast<CDoranthApp*>(gApplication);
    return application && application->GetDebugMode();
}

void CSessionLog::AddDebugLine(const std::string& line)
{
    // Costs little when debug mode is off, but the caller has already built the line by then.
    if (gSessionLog && InDebugMode())
        gSessionLog->AddMessage(CBetterString(line.c_str()), kTraceLevel);
}

CBetterString CSessionLog::GetHeaderLine(short line) const
{
    if (line == 1) {
        Str255 time;
        Str255 date;
        TimeString(long(GetStartUpTime()), true, time, nullptr);
        DateString(long(GetStartUpTime()), longDate, date, nullptr);
        CBetterString text(kLogTexts, kStartedItem);
        text += time;
        text += " on ";
        text += date;
        return text;
    }
    CBetterString text(kLogTexts, kVersionItem);
    text += ApplicationVersion();
    text += CBetterString(kLogTexts, kAfterVersionItem);
    return text;
}

void CSessionLog::Show()
{
    if (!itsWindow)
        return;
    itsWindow->Select();
    // Registering follows each showing, as CloseWind unregisters the window when it hides it.
    if (CDoranthApp* application = Application())
        application->RegisterWindow(itsWindow);
}

void CSessionLog::ShowBehindFront()
{
    CWindow* front = gDesktop ? gDesktop->GetTopDocumentWindow() : nullptr;
    // With no other document window in front there is nothing to stay behind, so the log is shown
    // in the usual way.
    if (!itsWindow || !front || front == itsWindow) {
        Show();
        return;
    }
    // A window already on screen keeps its place. A hidden one is put behind the front window
    // before it is shown, so it does not appear on top first.
    if (!itsWindow->IsVisible()) {
        SendBehind(itsWindow->GetMacWindow(), front->GetMacWindow());
        itsWindow->Show();
    }
    if (CDoranthApp* application = Application())
        application->RegisterWindow(itsWindow);
}

void CSessionLog::CloseWind(CWindow* window)
{
    if (!itsWindow || window != itsWindow)
        return;
    // Closing only hides the window: the object and its panes stay, and Show can bring them back
    // with the messages intact.
    itsWindow->Hide();
    if (CDoranthApp* application = Application())
        application->UnregisterWindow(itsWindow);
}

void CSessionLog::CheckDLLLoading()
{
    const std::pair<UInt8, short> libraries[] = { { gImportFlags.dragAvailable, kDragMissingItem },
        { gImportFlags.libraryFlag2, kDrawingMissingItem }, { gImportFlags.libraryFlag3, kImagingMissingItem } };
    for (const auto& [available, item] : libraries) {
        // Each library whose flag is zero adds its own warning, so several may be logged in one
        // call.
        if (!available)
            AddMessage(CBetterString(kLogTexts, item), kWarningLevel);
    }
}

void CSessionLog::MakeNewWindow()
{
    itsWindow = new CBetterWindow(kLogWindowID, false, this);
    // It first shows once start-up has shown the palettes, and opens clear of them.
    itsWindow->PlaceWhenShown();
    LongRect frame;
    itsWindow->GetFrame(&frame);
    const short width = short(frame.right - frame.left);
    const short height = short(frame.bottom - frame.top);

    auto* buttonBar = new CColourPane(itsWindow, this, width, kButtonBarHeight, 0, 0, sizELASTIC, sizFIXEDTOP, false);
    buttonBar->SetWantsClicks(true);
    Str255 title;
    GetIndString(title, kEditTexts, kDebugModeItem);
    auto* checkBox = new CBetterCheckBox(kCheckBoxWidth, kCheckBoxHeight, kCheckBoxLeft, kCheckBoxTop, title, true,
        checkBoxProc, buttonBar, gApplication);
    // A click issues a command and does not set the mode itself; UpdateDebugModeCheckBox brings
    // the box in line with the application's mode.
    checkBox->SetClickCmd(kToggleDebugModeCommand);
    checkBox->SetValue(InDebugMode() ? 1 : 0);
    debugModeCheckBox = checkBox;

    // The scroll pane takes what the button bar leaves: in a window 300 high it starts at 42 and
    // is 258 high.
    auto* scrollPane = new CBetterScrollPane(itsWindow, this, width, short(height - kButtonBarHeight), 0,
        kButtonBarHeight, sizELASTIC, sizELASTIC, false, true, true);
    scrollPane->FitToEnclFrame(true, false);
    scrollPane->UseLongCoordinates(true);
    auto* panorama = new CSessionLogPanorama(this, scrollPane, this, 0, 0, 0, 0, sizELASTIC, sizELASTIC);
    scrollPane->InstallPanorama(panorama);
    panorama->FitToEnclosure(true, true);
    // Makes the panorama hear the 'amss' broadcasts that SetupMessage sends; without it new
    // messages would not reach the view.
    panorama->DependUpon(this);
    itsMainPane = panorama;

    // The rectangle reads least height, least width, greatest height, greatest width. Equal widths
    // of 406 fix the width, and the height may run from 100 to 1024.
    const Rect limits { kLeastHeight, kWindowWidth, kGreatestHeight, kWindowWidth };
    itsWindow->SetSizeRect(&limits);
    // Logged last, once the panorama is listening, so these lines reach it like later ones.
    AddOwnerLines();
    AddBuildDateLine();
}

void CSessionLog::AddOwnerLines()
{
    const std::pair<short, void (*)(StringPtr)> lines[]
        = { { kOwnerItem, GetUserRegistrationName }, { kOrganisationItem, GetOrganisationName } };
    for (const auto& [item, read] : lines) {
        CBetterString line(kLogTexts, item);
        Str255 name = { 0 };
        // A weak function that is not linked in has a null address. The name then stays empty, and
        // the line is logged with its label alone.
        if (read)
            read(name);
        line += name;
        AddMessage(line, kOwnerLevel);
    }
}

void CSessionLog::AddBuildDateLine()
{
    CBetterString line(kLogTexts, kBuildDateItem);
    // The string holds %1 where the date belongs.
    line.Replace("%1", BuildDateText(CDoranthApp::GetBuildDate()).c_str());
    AddMessage(line, kBuildDateLevel);
}

void CSessionLog::UpdateDebugModeCheckBox()
{
    // Both sides are brought to 0 or 1 before they are compared, and the box is touched only when
    // they differ.
    if (debugModeCheckBox && Boolean(debugModeCheckBox->GetValue() != 0) != InDebugMode())
        debugModeCheckBox->SetValue(InDebugMode() ? 1 : 0);
}

void CSessionLog::DoCommand(long command)
{
    if (command == CApplication::kCopyCommand)
        CopyToClipboard();
    else
        CDocument::DoCommand(command);
}

void CSessionLog::UpdateMenus()
{
    gBartender->EnableCmd(CApplication::kCopyCommand);
    CDocument::UpdateMenus();
}

void CSessionLog::CopyToClipboard()
{
    // The same writer class serves files and the clipboard, so both get their text from WriteLog.
    CSessionLogFile writer(this);
    writer.SetClipboard(true);
    writer.WriteLog();
}

void CSessionLog::NewFile()
{
    MakeNewWindow();
}

void CSessionLog::OpenFile(const MFileSpec&)
{
    NewFile();
}

Boolean CSessionLog::DoSave()
{
    auto* logFile = dynamic_cast<CSessionLogFile*>(itsFile);
    // Without a log file yet, a name is asked for and DoSaveAs calls back here once the file
    // object exists. Cancelling gives false and saves nothing.
    if (!logFile) {
        MFileSpec spec;
        return PickFileName(spec) && DoSaveAs(spec);
    }
    // A new file is made whole by the write; an existing one is replaced whole.
    if (logFile->ExistsOnDisk()) {
        logFile->Open(fsRdWrPerm);
        // The guard closes the file on a failed write too, when the exception leaves this method.
        ScopeGuard close([logFile] { logFile->Close(); });
        logFile->WriteLog();
    } else {
        logFile->WriteLog();
    }
    if (itsWindow) {
        Str255 title;
        MFileSpec spec = logFile->GetFileSpec();
        spec.GetFileNameNoExt().GetPStr(title);
        itsWindow->SetTitle(title);
    }
    // Reached only after a write that did not throw, so a failed save leaves the changed state
    // alone.
    SetChanged(false);
    return true;
}

Boolean CSessionLog::DoSaveAs(const MFileSpec& spec)
{
    if (!itsFile)
        itsFile = new CSessionLogFile(this);
    // The old file is closed before the object is pointed at the new place.
    itsFile->Close();
    itsFile->SpecifySpec(spec);
    return DoSave();
}

Boolean CSessionLog::DoSaveFileAs()
{
    MFileSpec spec;
    return PickFileName(spec) && DoSaveAs(spec);
}

Boolean CSessionLog::PickFileName(MFileSpec& spec)
{
    NavDialogOptions options;
    FailIfOSErr(NavGetDefaultDialogOptions(&options));
    GetName(options.savedFileName);
    GetIndString(options.windowTitle, kApplicationTexts, kSaveLogTitleItem);
    // The dialog is told not to ask about replacing a file.
    options.dialogOptionFlags |= kNavDontConfirmReplacement;
    NavReplyRecord reply {};
    OSErr err = NavPutFile(nullptr, &reply, &options, nullptr, CSessionLogFile::kLogFileType, gSignature, this);
    // Set up before the result is tested, so the reply is disposed of on cancel, failure and
    // success alike.
    ScopeGuard dispose([&reply] { NavDisposeReply(&reply); });
    if (err != noErr || !reply.validRecord || !reply.saveFileName)
        return false;
    try {
        FSRef folder;
        AEKeyword keyword;
        DescType type;
        Size size = 0;
        FailIfOSErr(AEGetNthPtr(&reply.selection, 1, typeFSRef, &keyword, &type, &folder, sizeof folder, &size));
        // The reply's selection names the folder and saveFileName the file, so the two are joined
        // here. spec is written only when all of this succeeds.
        MFileSpec chosen(MFileSpec(folder), CBetterString(LCFString(reply.saveFileName)));
        spec = gFileFilterManager ? gFileFilterManager->CheckFileSpecForWrite(chosen, "txt", false) : chosen;
        return true;
    } catch (const CException&) {
        return false;
    }
}
