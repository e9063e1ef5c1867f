/*
 * Carries out a document's commands, closing, printing and Apple events around one optional file,
 * printer and main pane. DoCommand acts on a menu choice first and, when the application is
 * factoring, then sends the matching event for recording only; incoming print, close and save
 * events come through DoAppleEvent. Closing settles unsaved changes, then the sub-directors, then
 * the file and finally the base class, and a refusal before the file is reached stops it. Printing
 * depends on a page size taken from the printer, which pagination and then the page count build
 * on. The saving and reading hooks here do nothing or return false until a subclass overrides
 * them.
 */
#include "views/CDocument.h"

#include "foundation/AlertFunctions.h"
#include "foundation/CBetterString.h"
#include "foundation/CFile.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/LCFString.h"
#include "foundation/MFileSpec.h"
#include "toolbox/appleevents/AEObjects.h"
#include "toolbox/appleevents/AERegistry.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Navigation.h"
#include "views/CAppleEvent.h"
#include "views/CApplication.h"
#include "views/CBartender.h"
#include "views/CPane.h"
#include "views/CPrinter.h"
#include "views/CProperty.h"
#include "views/CWatchDesc.h"
#include "views/CWindow.h"

#include <algorithm>
#include <cstring>

// One value serves all documents, so whatever is set here also governs other documents that close
// meanwhile. DoCloseEvent changes it only for the length of one close, through SaveOptionScope.
OSType CDocument::saveOption = CDocument::kSaveOptionAsk;

namespace {

// 'savo' is read from a close event and 'fltp' from a save event, both optional. 'imod' is the
// property answered in this class rather than in the base.
enum : FourCharCode {
    kSaveOptionsKey = FOUR_CHAR_CODE("savo"),
    kFileTypeKey = FOUR_CHAR_CODE("fltp"),
    kIsModifiedProperty = FOUR_CHAR_CODE("imod")
};
enum : short { kTooManyPagesError = -27, kTooManyPagesMessage = 4 };
enum : SInt8 { kReadWritePermission = 3 };

// Turns a Toolbox status into a Failure, so callers can run several calls in a row without testing
// each result.
void FailIfError(OSStatus status)
{
    if (status != noErr)
        Failure(status, 0);
}

void ShowWatchCursor()
{
    if (gWatchCursor)
        SetCursor(*gWatchCursor);
}

// The same FSRef goes either into a list or under a keyword. For a list, index 0 appends the item
// and key is ignored.
void PutResolvedFile(AEDesc* target, CFile* file, AEKeyword key, Boolean asListItem)
{
    MFileSpec spec = file->GetFileSpec();
    FSRef ref = spec.GetResolvedFSRef(false);
    if (asListItem)
        FailIfError(AEPutPtr(target, 0, typeFSRef, &ref, sizeof ref));
    else
        FailIfError(AEPutParamPtr(target, key, typeFSRef, &ref, sizeof ref));
}

// kAENoReply is or'ed into the caller's mode, so flags such as kAEDontExecute or kAENeverInteract
// are kept.
void SendWithoutReply(const AppleEvent* event, long mode)
{
    AppleEvent reply;
    OSErr err = AESend(event, &reply, AESendMode(mode) | kAENoReply, kAENormalPriority, kAEDefaultTimeout,
        AppleEventIdleProc, nullptr);
    // The reply is disposed before the error is looked at, because FailIfError may leave the
    // function.
    AEDisposeDesc(&reply);
    FailIfError(err);
}

// The optional 'kfil' parameter of an event, as a file spec: false when it is absent.
Boolean GetFileParameter(CAppleEvent* event, MFileSpec* spec)
{
    // spec is written only when the parameter is present, so a caller must test the result before
    // using it.
    FSSpec fss {};
    if (!event->GetOptionalParamPtr(keyAEFile, typeFSS, sizeof fss, &fss))
        return false;
    *spec = MFileSpec(fss);
    return true;
}

// Puts the class-wide save option back when the scope ends, failure or not.
class SaveOptionScope {
public:
    explicit SaveOptionScope(OSType option)
        : previous(CDocument::saveOption)
    {
        CDocument::saveOption = option;
    }
    ~SaveOptionScope() { CDocument::saveOption = previous; }
    // A copy would put the old option back a second time, possibly over a newer value.
    SaveOptionScope(const SaveOptionScope&) = delete;
    SaveOptionScope& operator=(const SaveOptionScope&) = delete;

private:
    OSType previous;
};

} // namespace

// ---- Construction --------------------------------------------------------------------------------------------

CDocument::CDocument(Boolean printable)
    : CDirector(gApplication)
    , CAppleEventObject(false)
    , itsMainPane(nullptr)
    , itsFile(nullptr)
    , itsPrinter(nullptr)
    , pageWidth(kDefaultPageWidth)
    , pageHeight(kDefaultPageHeight)
    , savedMainPane(nullptr)
    , savedPrinter(nullptr)
    , askToSave(true)
    , saveType(0)
{
    // During construction a virtual call stops at CDocument, so an overriding SetupPrinter or
    // MakePrinter is not reached from here. Passing false here and true to IDocument does reach
    // it.
    if (printable)
        SetupPrinter();
}

// The document owns its file object and printer; the main pane is only pointed at and is not
// deleted here.
CDocument::~CDocument()
{
    delete itsFile;
    itsFile = nullptr;
    delete itsPrinter;
    itsPrinter = nullptr;
}

void CDocument::IDocument(CApplication* application, Boolean printable)
{
    // A document made before there was an application joins it now; one already supervised stays put.
    if (!GetSupervisor() && application)
        IDirector(application);
    // A printer made by the constructor is kept, so calling this after CDocument(true) does not
    // make a second one.
    if (printable && !itsPrinter)
        SetupPrinter();
}

// The printer must exist before the page size is taken, since TakePageSize leaves the sizes alone
// without one.
void CDocument::SetupPrinter()
{
    MakePrinter();
    TakePageSize();
}

void CDocument::MakePrinter()
{
    itsPrinter = new CPrinter(this);
}

void CDocument::TakePageSize()
{
    if (!itsPrinter)
        return;
    Rect paper;
    Rect page;
    short hRes = 0;
    short vRes = 0;
    itsPrinter->GetPageInfo(&paper, &page, &hRes, &vRes);
    // The page rectangle counts, not the paper, and the resolutions are not used. A page from left
    // 18 to right 594 and top 18 to bottom 738 gives 576 by 720, the same as the defaults.
    pageWidth = short(page.right - page.left);
    pageHeight = short(page.bottom - page.top);
}

// ---- Hooks of the subclasses ---------------------------------------------------------------------------------

void CDocument::SetSaveType(OSType type)
{
    saveType = type;
}

void CDocument::MakeNewWindow()
{
}

void CDocument::ReadDocument()
{
}

// ConfirmClose passes this result on, so without an override a changed document that is to be
// saved stays open.
Boolean CDocument::DoSave()
{
    return false;
}

Boolean CDocument::DoSaveAs(const MFileSpec&)
{
    return false;
}

void CDocument::DoRevert()
{
}

// Does nothing here, so every target is accepted. An override refuses by failing, which ChangeName
// relies on to stop before it renames anything.
void CDocument::FailOpen(const MFileSpec&)
{
}

// With false, ConfirmClose skips the dialog under the 'ask ' option and goes straight to DoSave;
// changes are not discarded.
void CDocument::SetAskToSave(Boolean ask)
{
    askToSave = ask;
}

// ---- Commands ------------------------------------------------------------------------------------------------

void CDocument::DoCommand(long command)
{
    switch (command) {
    case kSaveCommand: {
        ShowWatchCursor();
        // Noted before DoSave, which may give the document its first file. The recorded event then
        // names that file, while a later plain save is recorded without one.
        Boolean hadNoFile = itsFile == nullptr;
        DoSave();
        if (gApplication && gApplication->Factoring() && itsFile)
            SendSave(hadNoFile, kAEDontExecute);
        break;
    }
    case kSaveAsCommand:
        DoSaveFileAs();
        if (gApplication && gApplication->Factoring() && itsFile)
            SendSave(true, kAEDontExecute);
        break;
    case kRevertCommand:
        PositionDialog(FOUR_CHAR_CODE("ALRT"), kRevertAlertID);
        // Item 1 is the only answer that reverts; any other leaves the document as it is.
        if (CautionAlert(kRevertAlertID, nullptr) == 1) {
            ShowWatchCursor();
            DoRevert();
        }
        break;
    case kPageSetupCommand:
        if (itsPrinter)
            itsPrinter->DoPageSetup();
        break;
    case kPrintCommand:
        if (itsPrinter) {
            itsPrinter->DoPrint();
            if (gApplication && gApplication->Factoring())
                SendPrint(kAEDontExecute);
        }
        break;
    default:
        CDirector::DoCommand(command);
        break;
    }
}

void CDocument::UpdateMenus()
{
    CDirector::UpdateMenus();
    if (!gBartender)
        return;
    gBartender->EnableCmd(kSaveAsCommand);
    // Revert needs both a change to discard and a file to go back to, whereas Save needs only the
    // change. Save As is enabled even for an unchanged document.
    if (GetChanged()) {
        gBartender->EnableCmd(kSaveCommand);
        if (itsFile)
            gBartender->EnableCmd(kRevertCommand);
    }
    if (itsPrinter) {
        gBartender->EnableCmd(kPageSetupCommand);
        gBartender->EnableCmd(kPrintCommand);
    }
}

// ---- Closing -------------------------------------------------------------------------------------------------

Boolean CDocument::Close(Boolean quitting)
{
    // The order of the tests matters. A second Close arriving while the sub-directors are closing
    // gets false before any dialog appears, and sub-directors are asked only once the document's
    // own changes are settled.
    if (closing || !ConfirmClose(quitting) || !CloseSubDirectors(quitting))
        return false;
    if (itsFile)
        itsFile->Close();
    return CDirector::Close(quitting);
}

// A sub-director that refuses keeps the document open, and with it the document's file.
Boolean CDocument::CloseSubDirectors(Boolean quitting)
{
    closing = true;
    // Clears the flag on every way out, a thrown failure included. If it stayed set, each later
    // Close would be refused.
    struct Reset {
        Boolean& flag;
        ~Reset() { flag = false; }
    } reset { closing };
    // The qualified call runs only the loop over the owned directors; the director's own closing
    // follows in Close, after the file is closed.
    return CDirectorOwner::Close(quitting);
}

Boolean CDocument::ConfirmClose(Boolean quitting)
{
    // Three outcomes follow. 'no  ' or an unchanged document closes at once, 'ask ' with askToSave
    // set shows the dialog, and what remains, such as 'yes ', saves without asking.
    if (saveOption == kSaveOptionNo || !GetChanged())
        return true;
    if (itsWindow)
        itsWindow->Update();
    if (saveOption == kSaveOptionAsk && askToSave) {
        if (gApplication)
            gApplication->RequestInteraction(true);
        NavDialogOptions options;
        FailIfError(NavGetDefaultDialogOptions(&options));
        if (gApplication)
            gApplication->GetElementName(options.clientName);
        GetName(options.savedFileName);
        SysBeep(1);
        // Starts as cancel, so an answer that is never filled in keeps the document open.
        NavAskSaveChangesResult answer = kNavAskSaveChangesCancel;
        FailIfError(
            NavAskSaveChanges(&options, quitting ? kNavSaveChangesQuittingApplication : kNavSaveChangesClosingDocument,
                &answer, gNavEventHandler, nullptr));
        if (answer == kNavAskSaveChangesCancel)
            return false;
        if (answer == kNavAskSaveChangesDontSave)
            return true;
    }
    ShowWatchCursor();
    // A save that fails or is cancelled returns false here, which stops the close and keeps the
    // changes.
    return DoSave();
}

// ---- Saving --------------------------------------------------------------------------------------------------

Boolean CDocument::DoSaveFileAs()
{
    NavReplyRecord reply {};
    if (!PickFileName(&reply)) {
        NavDisposeReply(&reply);
        return false;
    }
    // Disposes the reply on every exit below, failures included. The cancelled path above disposes
    // it by hand because the holder does not exist yet.
    struct ReplyHolder {
        NavReplyRecord* reply;
        ~ReplyHolder() { NavDisposeReply(reply); }
    } holder { &reply };
    ShowWatchCursor();
    FSRef folderRef;
    AEKeyword keyword;
    DescType type;
    Size size = 0;
    // The first item of the selection is taken as the folder; the name comes separately from
    // saveFileName, and the two are joined into one spec below.
    FailIfError(AEGetNthPtr(&reply.selection, 1, typeFSRef, &keyword, &type, &folderRef, sizeof folderRef, &size));
    if (!reply.saveFileName)
        Failure(paramErr, 0);
    CBetterString name { LCFString(reply.saveFileName) };
    MFileSpec spec(MFileSpec(folderRef), name);
    Boolean saved = DoSaveAs(spec);
    NavCompleteSave(&reply, kNavTranslateInPlace);
    return saved;
}

Boolean CDocument::PickFileName(NavReplyRecord* reply)
{
    NavDialogOptions options;
    FailIfError(NavGetDefaultDialogOptions(&options));
    if (gApplication)
        gApplication->GetElementName(options.clientName);
    GetName(options.savedFileName);
    OSErr err = NavPutFile(nullptr, reply, &options, gNavEventHandler, saveType, gSignature, this);
    // Cancelling is not a failure: it passes through, and an invalid reply makes DoSaveFileAs
    // return false.
    if (err != noErr && err != userCanceledErr)
        Failure(err, 0);
    return reply->validRecord;
}

void CDocument::RetargetFile(const MFileSpec& spec)
{
    if (!itsFile || itsFile->GetFileSpec() == spec)
        return;
    // The old file is closed before the object takes the new spec, so the open that follows
    // applies to the new file. Naming the file already in use returns earlier and leaves it open.
    itsFile->Close();
    itsFile->SpecifySpec(spec);
    itsFile->Open(kReadWritePermission);
}

// ---- Names and selection -------------------------------------------------------------------------------------

void CDocument::GetName(Str255 name)
{
    // Setting the length byte first gives an empty Pascal string when there is neither a file nor
    // a window.
    name[0] = 0;
    if (itsFile) {
        MFileSpec spec = itsFile->GetFileSpec();
        spec.GetFileNameNoExt().GetPStr(name);
    } else if (itsWindow) {
        itsWindow->GetTitle(name);
    }
}

Boolean CDocument::IsPlainFileName(ConstStr255Param name)
{
    // A Pascal string keeps its length in byte 0, so the characters run from name + 1 for name[0]
    // bytes.
    const unsigned char* first = name + 1;
    const unsigned char* end = first + name[0];
    if (name[0] == 0 || std::any_of(first, end, [](unsigned char c) { return c == '/' || c == ':' || c == 0; }))
        return false;
    // Only the exact names are refused: ".." has length 2 and fails, while "..a" has length 3 and
    // passes.
    return !(name[0] == 1 && name[1] == '.') && !(name[0] == 2 && name[1] == '.' && name[2] == '.');
}

void CDocument::ChangeName(ConstStr255Param name)
{
    if (itsFile) {
        // The new name is tried in the file's present folder before anything changes, so a refusal
        // leaves both the file and the title alone.
        MFileSpec spec = itsFile->GetFileSpec();
        FailOpen(MFileSpec(spec.GetParent(), CBetterString(name)));
    }
    // The file first: a name the file system refuses leaves the window's title as it was.
    if (itsFile)
        itsFile->ChangeName(CBetterString(name));
    CDirector::ChangeName(name);
}

CCollaborator* CDocument::GetSelection()
{
    return itsWindow ? itsWindow->GetSelection() : nullptr;
}

// ---- Printing ------------------------------------------------------------------------------------------------

void CDocument::Paginate()
{
    if (!itsPrinter)
        return;
    // Read again each time, because Page Setup may have changed the page since the last
    // pagination.
    TakePageSize();
    if (itsMainPane)
        itsMainPane->Paginate(itsPrinter, pageWidth, pageHeight);
    else
        itsPrinter->ResetPagination();
}

short CDocument::PageCount()
{
    if (!itsPrinter)
        return 0;
    if (!itsPrinter->HavePagination())
        Paginate();
    short rows = 0;
    short columns = 0;
    itsPrinter->GetStripCount(&rows, &columns);
    // Multiplied as long because two shorts can overflow a short. 3 rows of 4 columns give 12
    // pages, while 40 by 25 gives 1000 and fails; what passes fits the short returned.
    long pages = long(rows) * long(columns);
    if (pages > kMostPages)
        Failure(kTooManyPagesError, SpecifyMsg(0, kTooManyPagesMessage));
    return short(pages);
}

void CDocument::AboutToPrint(short* first, short* last)
{
    // Taken here as well, because PageCount skips Paginate when the printer already has a
    // pagination.
    TakePageSize();
    short pages = PageCount();
    // With 8 pages, 5 to 2 becomes 2 to 5, while 10 to 12 becomes 10 to 8. With no pages, 1 to 1
    // becomes 1 to 0.
    if (*first > *last)
        std::swap(*first, *last);
    // Pages beyond the document are none: a range outside it comes out empty (first above last).
    *first = std::max<short>(*first, 1);
    *last = std::min(*last, pages);
    if (itsMainPane)
        itsMainPane->AboutToPrint(first, last);
}

void CDocument::PrintPageOfDoc(short page)
{
    if (itsMainPane)
        itsMainPane->PrintPage(page, pageWidth, pageHeight, itsPrinter);
}

void CDocument::DonePrinting()
{
    if (itsMainPane)
        itsMainPane->DonePrinting();
}

void CDocument::AboutToPrintSubDirector(CPane* pane, CPrinter* printer)
{
    // Both are saved even if only one is replaced, so DonePrintingSubDirector can restore them
    // without knowing which. There is one slot for each, so every call must be matched by
    // DonePrintingSubDirector before the next.
    savedMainPane = itsMainPane;
    savedPrinter = itsPrinter;
    if (pane)
        itsMainPane = pane;
    if (printer)
        itsPrinter = printer;
}

void CDocument::DonePrintingSubDirector()
{
    itsMainPane = savedMainPane;
    itsPrinter = savedPrinter;
    savedMainPane = nullptr;
    savedPrinter = nullptr;
}

// ---- Apple events --------------------------------------------------------------------------------------------

void CDocument::SendToThis(AEEventClass eventClass, AEEventID eventID, long mode)
{
    // Starts as a null descriptor because the watch is attached before MakeEventToThis fills it.
    AEDesc event = { typeNull, nullptr };
    CWatchDesc watchEvent(event);
    MakeEventToThis(eventClass, eventID, true, &event);
    SendWithoutReply(&event, mode);
}

void CDocument::SendClose(long mode)
{
    SendToThis(kAECoreSuite, kAEClose, mode);
}

void CDocument::SendPrint(long mode)
{
    SendToThis(kCoreEventClass, kAEPrintDocuments, mode);
}

void CDocument::SendOpen(long mode)
{
    QX_ASSERT(itsFile);
    // Addressed to the application: no direct object of its own, the file list instead.
    AEDesc event = { typeNull, nullptr };
    CWatchDesc watchEvent(event);
    MakeEventToThis(kCoreEventClass, kAEOpenDocuments, false, &event);
    AEDesc files = { typeNull, nullptr };
    CWatchDesc watchFiles(files);
    FailIfError(AECreateList(nullptr, 0, false, &files));
    PutResolvedFile(&files, itsFile, 0, true);
    // The event receives a copy of the list, so files remains this function's own to release.
    FailIfError(AEPutParamDesc(&event, keyDirectObject, &files));
    SendWithoutReply(&event, mode | kAENeverInteract);
}

void CDocument::SendSave(Boolean withFile, long mode)
{
    QX_ASSERT(itsFile);
    AEDesc event = { typeNull, nullptr };
    CWatchDesc watchEvent(event);
    MakeEventToThis(kAECoreSuite, kAESave, true, &event);
    // DoCommand asks for the file after Save As or a first save; otherwise the event says only
    // that the document was saved.
    if (withFile)
        PutResolvedFile(&event, itsFile, keyAEFile, false);
    SendWithoutReply(&event, mode);
}

void CDocument::DoAppleEvent(CAppleEvent* event, AEDesc* result)
{
    OSType eventClass = event->GetEventClass();
    OSType eventID = event->GetEventID();
    // Class and ID must both match: print belongs to kCoreEventClass, close and save to
    // kAECoreSuite. These three leave result untouched.
    if (eventClass == kCoreEventClass && eventID == kAEPrintDocuments)
        DoPrintEvent(event);
    else if (eventClass == kAECoreSuite && eventID == kAEClose)
        DoCloseEvent(event);
    else if (eventClass == kAECoreSuite && eventID == kAESave)
        DoSaveEvent(event);
    else
        CAppleEventObject::DoAppleEvent(event, result);
}

void CDocument::DoCloneEvent(CAppleEvent* event, AEDesc* result)
{
    CAppleEventObject::DoCloneEvent(event, result);
}

void CDocument::DoPrintEvent(CAppleEvent* event)
{
    event->FailMoreRequiredParams();
    if (itsPrinter)
        itsPrinter->DoPrint();
}

void CDocument::DoCloseEvent(CAppleEvent* event)
{
    // An event without 'savo' keeps this value and so behaves like an ordinary close.
    OSType option = kSaveOptionAsk;
    event->GetOptionalParamPtr(kSaveOptionsKey, typeEnumerated, sizeof option, &option);
    MFileSpec target;
    Boolean hasTarget = GetFileParameter(event, &target);
    // Comes after the optional parameters are read and before anything is changed, so an event
    // with a required parameter still unread fails without effect.
    event->FailMoreRequiredParams();
    if (option == kSaveOptionYes && hasTarget)
        RetargetFile(target);
    // Must live until Close returns, since ConfirmClose reads the option. It restores a static, so
    // it does not need the document to exist by then.
    SaveOptionScope scope(option);
    Close(false);
}

Boolean CDocument::DoSaveEvent(CAppleEvent* event)
{
    MFileSpec target;
    Boolean hasTarget = GetFileParameter(event, &target);
    OSType fileType = 0;
    Boolean hasType = event->GetOptionalParamPtr(kFileTypeKey, typeType, sizeof fileType, &fileType);
    event->FailMoreRequiredParams();
    // With neither a target nor a file, saving would have to ask the user for a name; the event is
    // declined when that is not permitted.
    if (!hasTarget && !itsFile && !event->InteractionPermitted(true))
        Failure(errAEEventNotHandled, 0);
    if (hasTarget)
        RetargetFile(target);
    // Set before DoSave, because PickFileName hands saveType to the Put File dialog.
    if (hasType)
        SetSaveType(fileType);
    return DoSave();
}

CAppleEventObject* CDocument::GetContainer()
{
    return gApplication;
}

DescType CDocument::GetClassID()
{
    return cDocument;
}

DescType CDocument::GetDefaultType()
{
    return kObjectType;
}

void CDocument::GetElementName(Str255 name)
{
    GetName(name);
}

void CDocument::AccessObject(DescType desiredClass, DescType keyForm, const AEDesc* keyData, AEDesc* value)
{
    if (desiredClass == cProperty && GetProperty(keyData) == kIsModifiedProperty) {
        CProperty* property = new CProperty(this, kIsModifiedProperty, typeBoolean);
        property->MakeToken(value);
        return;
    }
    CAppleEventObject::AccessObject(desiredClass, keyForm, keyData, value);
}

void CDocument::DoPropertyGetDataEvent(DescType property, DescType type, AEDesc* result)
{
    if (property != kIsModifiedProperty) {
        CAppleEventObject::DoPropertyGetDataEvent(property, type, result);
        return;
    }
    // Reduced to exactly 1 or 0, since the descriptor takes the raw byte.
    Boolean modified = GetChanged() ? 1 : 0;
    FailIfError(AECreateDesc(typeBoolean, &modified, sizeof modified, result));
}

void CDocument::DoPropertySetDataEvent(DescType property, const AEDesc* data)
{
    if (property != pName) {
        CAppleEventObject::DoPropertySetDataEvent(property, data);
        return;
    }
    AEDesc text = { typeNull, nullptr };
    CWatchDesc watchText(text);
    FailIfError(AECoerceDesc(data, typeChar, &text));
    Str255 name;
    // Str255 holds at most 255 characters after its length byte, so a text of 300 bytes is cut to
    // 255.
    Size size = std::min<Size>(AEGetDescDataSize(&text), 255);
    FailIfError(AEGetDescData(&text, name + 1, size));
    name[0] = UInt8(size);
    // A script renames the document and its file, never moves the file elsewhere.
    if (!IsPlainFileName(name))
        Failure(paramErr, 0);
    ChangeName(name);
}
