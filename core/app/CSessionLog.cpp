#include "app/CSessionLog.h"

#include "app/CDoranthApp.h"
#include "app/COpenSessionChore.h"
#include "app/CSessionLogFile.h"
#include "app/FailureReporting.h"
#include "controls/CCheckBox.h"
#include "files/CFileFilterManager.h"
#include "foundation/AlertFunctions.h"
#include "foundation/CApplication.h"
#include "foundation/CBartender.h"
#include "foundation/CSimpleTimer.h"
#include "foundation/Failure.h"
#include "foundation/LCFString.h"
#include "foundation/MFileSpec.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/DateTimeUtils.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Navigation.h"
#include "views/CWindow.h"

#include <algorithm>
#include <memory>

CSessionLog* gSessionLog = nullptr;

namespace {

enum : short { kFailureStrings = 153, kFailurePrefix = 1, kFailureFallback = 2 };
constexpr short kMillisecondUnits = 1;
constexpr OSType kLogFileType = 'TEXT';
constexpr OSType kLogFileCreator = 'ttxt';
enum : short { kApplicationTexts = 136, kSaveLogTitleItem = 35 };
enum : short { kLogTexts = 139, kStartedItem = 1, kVersionItem = 2, kAfterVersionItem = 3 };

// The short version text of the application's 'vers' 1: after two version bytes, the stage, the pre-release
// number and the region code, a length-prefixed string.
CBetterString ApplicationVersion()
{
    constexpr Size kShortVersionAt = 6;
    ResFileRefNum previous = CurResFile();
    ScopeGuard restore([previous] { UseResFile(previous); });
    if (gApplication)
        UseResFile(gApplication->GetAppResFile());
    Handle vers = GetResource('vers', 1);
    CBetterString version;
    if (!vers || GetHandleSize(vers) <= kShortVersionAt)
        return version;
    const char* bytes = *vers;
    long length = std::min<long>(UInt8(bytes[kShortVersionAt]), GetHandleSize(vers) - kShortVersionAt - 1);
    version.SetFromPtr(bytes + kShortVersionAt + 1, length);
    return version;
}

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
    GetDateTime(&startTime);
    itsTimer->StartChrono();
}

CSessionLog::~CSessionLog()
{
    if (gSessionLog == this)
        gSessionLog = nullptr;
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
    itsMessages.Add(message.get());
    CTimeStampMsg* added = message.release();
    if (added->GetLevel() & kErrorLevelBit) {
        autoOpenPending = true;
        // Errors after start-up open the window too: the check runs from idle time.
        if (gApplication && gApplication->IsRunning())
            DoAutoOpen();
    }
    long count = itsMessages.GetNumItems();
    BroadcastChange('amss', &count);
}

void CSessionLog::LogFailure(short level, CBetterString* prefix, CBetterString* fallback, CBetterString* suffix)
{
    LogEstrError(gLastError, level, prefix, fallback, suffix);
}

void CSessionLog::LogEstrError(
    long error, short level, CBetterString* prefix, CBetterString* fallback, CBetterString* suffix)
{
    CBetterString line = prefix ? *prefix : CBetterString(kFailureStrings, kFailurePrefix);
    CBetterString text = fallback ? *fallback : CBetterString(kFailureStrings, kFailureFallback);
    Str255 own;
    {
        PlugInErrorTexts plugIns;
        GetErrorMsgText(short(error), 0, own);
    }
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
    if (!autoOpenPending || itsOpenChore || !gApplication)
        return;
    itsOpenChore = new COpenSessionChore(this);
    gApplication->AssignIdleChore(itsOpenChore);
}

void CSessionLog::OpenChoreEnded(COpenSessionChore* chore)
{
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
}

void CSessionLog::UpdateDebugModeCheckBox()
{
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
    if (!logFile) {
        MFileSpec spec;
        return PickFileName(spec) && DoSaveAs(spec);
    }
    logFile->Open(fsRdWrPerm);
    {
        ScopeGuard close([logFile] { logFile->Close(); });
        logFile->WriteLog();
    }
    if (itsWindow) {
        Str255 title;
        MFileSpec spec = logFile->GetFileSpec();
        spec.GetFileNameNoExt().GetPStr(title);
        itsWindow->SetTitle(title);
    }
    SetChanged(false);
    return true;
}

Boolean CSessionLog::DoSaveAs(const MFileSpec& spec)
{
    if (!itsFile)
        itsFile = new CSessionLogFile(this);
    itsFile->Close();
    itsFile->SpecifySpec(spec);
    if (!itsFile->ExistsOnDisk())
        itsFile->CreateNew(kLogFileCreator, kLogFileType);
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
    options.dialogOptionFlags |= kNavDontConfirmReplacement;
    NavReplyRecord reply {};
    OSErr err = NavPutFile(nullptr, &reply, &options, nullptr, kLogFileType, gSignature, this);
    ScopeGuard dispose([&reply] { NavDisposeReply(&reply); });
    if (err != noErr || !reply.validRecord || !reply.saveFileName)
        return false;
    try {
        FSRef folder;
        AEKeyword keyword;
        DescType type;
        Size size = 0;
        FailIfOSErr(AEGetNthPtr(&reply.selection, 1, typeFSRef, &keyword, &type, &folder, sizeof folder, &size));
        MFileSpec chosen(MFileSpec(folder), CBetterString(LCFString(reply.saveFileName)));
        spec = gFileFilterManager ? gFileFilterManager->CheckFileSpecForWrite(chosen, "txt", false) : chosen;
        return true;
    } catch (const CException&) {
        return false;
    }
}
