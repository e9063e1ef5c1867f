/*
 * Pairs image documents with their notes directors by searching the document's own list of
 * directors each time, so no table of pairs is kept here. The application's notice of a new
 * document creates the director, and reading a notes block creates it if there is none yet. The
 * menu, the file messages and the append task then reach it through the same search. The
 * constructor must have run before any of this, since it sets the resource base from which command
 * numbers, texts and failure codes are counted.
 */
#include "CImageNotes.h"

#include "CImageNotesDirector.h"
#include "CImageNotesPane.h"
#include "CWASTEText.h"
#include "MExportImageNotesAutoTask.h"

#include "shared/entry/PlugInEntry.h"
#include "shared/entry/TaskPanel.h"
#include "shared/entry/TaskTexts.h"

#include "automation/CParamList.h"
#include "automation/MAutomatorTask.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CDocumentFiler.h"
#include "files/LiffPlugInMessages.h"
#include "foundation/CBetterString.h"
#include "foundation/CException.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "views/CApplication.h"
#include "views/CBartender.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"

// Set by the constructor and cleared by the destructor; null while no module exists.
CImageNotes* gImageNotes = nullptr;
// The module's resource base, 0 until the constructor has read it.
short gRB = 0;

namespace {

constexpr short kHostMenu = 400;
constexpr short kNewLineCheckBox = 2;
// Byte 0 of the append task's settings holds the new-line choice; the other bytes stay zero.
constexpr Size kAppendRecordSize = 8;
constexpr short kAppendTextParam = 1;
// A carriage return, the classic Mac line end, not a line feed.
constexpr char kNewLine = 13;
constexpr short kLogTexts = 5; // the string list of the session log's lines, from the resource base
constexpr short kErrorLogLevel = 512;

// Missing or empty settings count as yes, which agrees with the default that AutoSetupDefaultState
// writes.
bool AppendsNewLine(Handle settings)
{
    return !settings || GetHandleSize(settings) < 1 || (*settings)[0] != 0;
}

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CImageNotes(plugIn);
}

CImageNotes::CImageNotes(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gImageNotes = this;
    gRB = GetResBase();
    // View templates and object streams make the styled-text pane by its name.
    _TCLForceReferenceCWASTEText();
}

CImageNotes::~CImageNotes()
{
    // If a later instance has taken over the global, destroying this one must not clear it.
    if (gImageNotes == this)
        gImageNotes = nullptr;
}

void CImageNotes::Fail(short relativeCode)
{
    // With a base of 1000, kErrNoTarget would be raised as 1001.
    Failure(short(gRB + relativeCode), 0);
}

void CImageNotes::AppStartingUp()
{
    // This subscription is what brings the application's kDocumentMade notices to ProviderChanged.
    if (gApplication)
        DependUpon(gApplication);
}

// Returns the first notes director in the document's list, or null when the document is null, has
// no list or has no notes. The list counts from 1.
CImageNotesDirector* CImageNotes::GetImageNoteFromImageDoc(CBenchMainDocument* document)
{
    CPtrArray<CDirector>* directors = document ? document->GetDirectors() : nullptr;
    for (long n = 1; directors && n <= directors->GetNumItems(); ++n)
        if (auto* director = dynamic_cast<CImageNotesDirector*>(directors->NthItem(n)))
            return director;
    return nullptr;
}

CImageNotesDirector* CImageNotes::MakeImageNotesDirector(CBenchMainDocument* document)
{
    auto* director = new CImageNotesDirector(document);
    try {
        director->SetupDirector();
    } catch (...) {
        // Until setup succeeds no caller has the pointer, so a failed director is deleted here
        // before the failure goes on.
        delete director;
        throw;
    }
    return director;
}

void CImageNotes::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason == kDocumentMade) {
        auto* document = static_cast<CBenchMainDocument*>(info);
        if (!document)
            quorvex_assertion_failed("theDoc", __FILE__, __LINE__);
        // Reading a notes block can create the director too, so this check keeps a document from
        // getting a second one.
        if (!GetImageNoteFromImageDoc(document)) {
            CPlugLoader own(this);
            MakeImageNotesDirector(document);
        }
    }
    CAutoModule::ProviderChanged(provider, reason, info);
}

// Works from the front window's supervisor, which is either the image document or the notes
// director itself. The menu command therefore works from both windows; any other window gives
// null.
CImageNotesDirector* CImageNotes::GetTopImageNote()
{
    CWindow* front = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    CBureaucrat* owner = front ? front->GetSupervisor() : nullptr;
    if (auto* document = dynamic_cast<CBenchMainDocument*>(owner))
        return GetImageNoteFromImageDoc(document);
    return dynamic_cast<CImageNotesDirector*>(owner);
}

// ---- Menu -------------------------------------------------------------------------------------------------------

void CImageNotes::MakeMenus()
{
    CPlugLoader own(this);
    Str255 separator = { 1, '-' };
    InstallMenuItem(kHostMenu, -1, separator, 0);
    Str255 item;
    GetIndString(item, gRB, 1);
    // GetIndString returns no status, so a failed load is noticed only through ResError.
    FailIfOSErr(ResError());
    InstallMenuItem(kHostMenu, -1, item, gRB + kShowNotesCommand);
}

void CImageNotes::UpdateMenus()
{
    if (CImageNotesDirector* director = GetTopImageNote()) {
        CPlugLoader own(this);
        CWindow* window = director->GetWindow();
        Str255 text;
        // Entry 2 is used while the notes window is visible, otherwise entry 1, the text MakeMenus
        // installed.
        GetIndString(text, gRB, window && window->IsVisible() ? 2 : 1);
        FailIfOSErr(ResError());
        if (gBartender)
            gBartender->SetCmdText(gRB + kShowNotesCommand, text);
        EnableCommand(gRB + kShowNotesCommand);
    }
    CAutoModule::UpdateMenus();
}

void CImageNotes::DoCommand(long command)
{
    // The difference is compared in 16 bits. With a base of 1000, command 1001 gives 1 and
    // matches, while 999 wraps to 65535 and does not.
    if (UInt16(command - gRB) == kShowNotesCommand) {
        if (CImageNotesDirector* director = GetTopImageNote()) {
            if (CWindow* window = director->GetWindow()) {
                if (!window->IsVisible()) {
                    window->Select();
                } else {
                    window->Hide();
                    director->Deactivate();
                }
            }
            // Runs after the window was shown or hidden, so it sees the new state.
            director->RegisterWindow();
        }
    }
    CAutoModule::DoCommand(command);
}

// ---- Messages ---------------------------------------------------------------------------------------------------

namespace {

// The document's resource fork current for the call.
template <typename Call> void WithResFile(SInt16 resFile, Call call)
{
    // -1 means there is no open resource file, and the call is then skipped.
    if (resFile == -1)
        return;
    const ResFileRefNum saved = CurResFile();
    // The guard is set up before the switch, so the previous file becomes current again even when
    // the call throws.
    ScopeGuard restore([saved] { UseResFile(saved); });
    UseResFile(resFile);
    call();
}

} // namespace

short CImageNotes::DispatchPlugMessage(short message, void* data)
{
    switch (message) {
    case kLiffMsgDocumentBlock: {
        // A document without notes writes no block and still answers noErr.
        auto* record = static_cast<LiffBlockRecord*>(data);
        if (CImageNotesDirector* director = GetImageNoteFromImageDoc(record->document))
            director->WriteImageNotesToLiff(record);
        return noErr;
    }
    case kLiffMsgReadBlock: {
        auto* record = static_cast<LiffBlockRecord*>(data);
        // Blocks of other tags are turned away before any director is looked up or made.
        if (UInt16(record->block.tag) != kNotesBlockTag)
            return paramErr;
        CImageNotesDirector* director = GetImageNoteFromImageDoc(record->document);
        // The block may arrive before the document has its director, so one is made here to
        // receive the notes.
        if (!director && record->document) {
            CPlugLoader own(this);
            director = MakeImageNotesDirector(record->document);
        }
        if (director) {
            try {
                director->ReadImageNotesFromLiff(record);
            } catch (const CException& failure) {
                // The refusal is logged and then thrown on, so the caller still learns that the
                // read failed.
                LogRefusedBlock(record->document, failure.error);
                throw;
            }
        }
        return noErr;
    }
    case kLiffMsgWriteResources:
    case kLiffMsgReadResources: {
        auto* record = static_cast<LiffResourceRecord*>(data);
        CImageNotesDirector* director = GetImageNoteFromImageDoc(record->document);
        // Window places are only saved or restored for an existing director; unlike the block
        // read, this makes none.
        if (director)
            WithResFile(record->resFile, [&] {
                if (message == kLiffMsgWriteResources)
                    director->SaveWindowPos();
                else
                    director->RestoreWindowPos();
            });
        return noErr;
    }
    case kAutoMsgRegisterTasks:
        RegisterAutomatorTasks();
        return noErr;
    default:
        return CAutoModule::DispatchPlugMessage(message, data);
    }
}

void CImageNotes::LogRefusedBlock(CBenchMainDocument* document, long error)
{
    std::string text = ModuleText(this, short(gRB + kLogTexts), 1);
    // Without a document the name in the log line is left empty.
    ReplaceFirst(text, "%1", document ? std::string(document->GetName().View()) : std::string());
    ReplaceFirst(text, "%2", std::to_string(error));
    AddSessionLogLine(CBetterString(text.c_str()), kErrorLogLevel);
}

void CImageNotes::RegisterAutomatorTasks()
{
    CPlugLoader own(this);
    MAutomatorTask::RegisterTask(new MExportImageNotesAutoTask());
}

// ---- The append task ----------------------------------------------------------------------------------------------

CBenchMainDocument* CImageNotes::GetTargetDoc(taskExecuteRec* task)
{
    return MAutomatorTask::GetTargetDoc(task->callback, task->callbackReference);
}

std::string CImageNotes::ExpandEscapes(const std::string& given)
{
    std::string text = given;
    // Testing i + 1 against the size keeps empty text from underflowing. After a replacement i
    // rests on the tab. For two backslashes and t, one backslash is erased and i rests on the
    // other, so the next step lands on the t and the pair is not expanded again. Any other
    // backslash stays as given.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '\\')
            continue;
        if (text[i + 1] == 't') {
            text.replace(i, 2, "\t");
        } else if (text[i + 1] == '\\' && i + 2 < text.size() && text[i + 2] == 't') {
            text.erase(i, 1);
        }
    }
    return text;
}

void CImageNotes::AutoSetupDefaultState(taskSetupRec* setup)
{
    // The first header entry is the task number; setups for other tasks are left untouched.
    if (!setup || setup->header[0] != kAppendTaskNumber)
        return;
    Handle settings = NewHandleClear(kAppendRecordSize);
    if (!settings)
        Failure(memFullErr, 0);
    (*settings)[0] = 1;
    setup->settings = settings;
}

void CImageNotes::AutoEnterSetupPanel(taskSetupRec* setup)
{
    if (!setup || setup->header[0] != kAppendTaskNumber)
        return;
    SetPanelValue(setup, kNewLineCheckBox, AppendsNewLine(setup->settings) ? 1 : 0);
}

void CImageNotes::AutoAcceptSetupPanel(taskSetupRec* setup)
{
    if (!setup || setup->header[0] != kAppendTaskNumber)
        return;
    // Settings that are absent or too short for the record are replaced, so the write to byte 0
    // below has room.
    if (!setup->settings || GetHandleSize(setup->settings) < kAppendRecordSize) {
        if (setup->settings)
            DisposeHandle(setup->settings);
        // Stored before the check, so a failed allocation leaves null here and not the handle just
        // disposed.
        setup->settings = NewHandleClear(kAppendRecordSize);
        if (!setup->settings)
            Failure(memFullErr, 0);
    }
    (*setup->settings)[0] = char(PanelValue(setup, kNewLineCheckBox) != 0 ? 1 : 0);
}

void CImageNotes::AutoTaskDescription(taskSetupRec* setup)
{
    if (!setup || setup->header[0] != kAppendTaskNumber || !setup->description)
        return;
    // Without a text parameter the description shows an empty text and the default new-line
    // wording, whatever the settings hold.
    const bool hasText = setup->params && setup->params->FindByParamID(kAppendTextParam);
    std::string text = "When this task runs, append \"%1\" to the notes for the targetted document. %2.";
    ReplaceFirst(text, "%1", ParameterText(setup->params, kAppendTextParam, ""));
    const bool newLine = hasText ? AppendsNewLine(setup->settings) : true;
    ReplaceFirst(text, "%2", newLine ? "Append a new line" : "Do not append a new line");
    *setup->description = CBetterString(text.c_str());
}

void CImageNotes::AutoDoFunction(taskExecuteRec* task)
{
    if (!task || task->taskNumber != kAppendTaskNumber)
        return;
    CBenchMainDocument* document = GetTargetDoc(task);
    // Fail does not return, so the document is valid from here on. A missing target is reported
    // before a missing text.
    if (!document)
        Fail(kErrNoTarget);
    CVariable* variable = task->params ? task->params->ExtractVariable(kAppendTextParam) : nullptr;
    if (!variable)
        Fail(kErrNoAppendText);
    std::string text = ExpandEscapes(std::string(variable->GetAsCString().View()));
    // Added after the escapes are expanded: a, backslash, t, b becomes a, tab, b and then the
    // carriage return, four characters in all.
    if (AppendsNewLine(task->settings))
        text.push_back(kNewLine);
    // A document without notes is not a failure: the text is dropped and no director is made.
    if (CImageNotesDirector* director = GetImageNoteFromImageDoc(document)) {
        const CBetterString appended(text.c_str());
        director->AppendTextToPane(&appended);
    }
}
