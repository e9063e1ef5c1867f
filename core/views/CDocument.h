#pragma once

#include "toolbox/appleevents/AEDataModel.h"
#include "toolbox/base/MacTypes.h"
#include "views/CAppleEventObject.h"
#include "views/CDirector.h"

class CApplication;
class CFile;
class CPane;
class CPrinter;
class MFileSpec;
struct NavReplyRecord;

// A director that owns a file and a printer: it carries out Save, Save As, Revert, Page Setup and Print, asks
// whether to save changes before closing, paginates and prints its main pane, and answers the document's
// Apple events (close, save, print) and properties. Reading and writing the file belong to subclasses, through
// the hooks NewFile, OpenFile, DoSave, DoSaveAs, DoRevert and ReadDocument.
class CDocument : public CDirector, public CAppleEventObject {
public:
    enum : long { kSaveCommand = 5, kSaveAsCommand = 6, kRevertCommand = 7, kPageSetupCommand = 8, kPrintCommand = 9 };
    enum : OSType {
        kSaveOptionAsk = FOUR_CHAR_CODE("ask "),
        kSaveOptionYes = FOUR_CHAR_CODE("yes "),
        kSaveOptionNo = FOUR_CHAR_CODE("no  ")
    };
    enum { kRevertAlertID = 150 };
    enum : short { kDefaultPageWidth = 576, kDefaultPageHeight = 720, kMostPages = 999 };

    // What closing a changed document does: ask the user, save without asking, or discard the changes.
    static OSType saveOption;

    explicit CDocument(Boolean printable);
    // Deletes the file object and the printer.
    ~CDocument() override;

    void IDocument(CApplication* application, Boolean printable);

    virtual void SendClose(long mode);
    virtual void SendPrint(long mode);
    virtual void SendOpen(long mode);
    virtual void SendSave(Boolean withFile, long mode);
    // Whether the document may close: asks the user to save changes when the save option and the document
    // say so.
    virtual Boolean ConfirmClose(Boolean quitting);
    virtual void NewFile() = 0;
    virtual void OpenFile(const MFileSpec& spec) = 0;
    virtual void SetSaveType(OSType type);
    virtual void MakeNewWindow();
    virtual void ReadDocument();
    virtual void SetupPrinter();
    virtual void MakePrinter();
    virtual void Paginate();
    // The number of pages (0 without a printer); more than 999 fail -27.
    virtual short PageCount();
    // Puts a reversed range in order and cuts it to 1..PageCount, so that a range outside the document (or any
    // range of a document without pages) comes out empty, first above last; then lets the main pane prepare.
    virtual void AboutToPrint(short* first, short* last);
    virtual void PrintPageOfDoc(short page);
    virtual void DonePrinting();
    // A sub-director prints through the document with its own pane and printer (null keeps the document's).
    virtual void AboutToPrintSubDirector(CPane* pane, CPrinter* printer);
    virtual void DonePrintingSubDirector();
    // Whether the document was saved.
    virtual Boolean DoSave();
    virtual Boolean DoSaveAs(const MFileSpec& spec);
    virtual void DoRevert();
    // Asks for a file and saves into it; false when cancelled.
    virtual Boolean DoSaveFileAs();
    // The Put File dialog; whether the reply is valid.
    virtual Boolean PickFileName(NavReplyRecord* reply);
    // The file's name without its extension, else the window's title, else empty.
    virtual void GetName(Str255 name);
    virtual void SetAskToSave(Boolean ask);
    CCollaborator* GetSelection() override;
    // Print, close and save; any other event goes to the scripting-object base.
    void DoAppleEvent(CAppleEvent* event, AEDesc* result) override;
    void DoCloneEvent(CAppleEvent* event, AEDesc* result) override;
    virtual void DoPrintEvent(CAppleEvent* event);
    virtual Boolean DoSaveEvent(CAppleEvent* event);
    CAppleEventObject* GetContainer() override;
    DescType GetClassID() override;
    DescType GetDefaultType() override;
    void GetElementName(Str255 name) override;
    // The property 'imod' is a 'bool' property object; anything else as the base resolves it.
    void AccessObject(DescType desiredClass, DescType keyForm, const AEDesc* keyData, AEDesc* value) override;
    // 'imod' answers the changed flag as a 'bool'; other properties as the base answers them.
    void DoPropertyGetDataEvent(DescType property, DescType type, AEDesc* result) override;
    // 'pnam' renames the document (and its file); a name that is no plain file name fails -50. Other
    // properties as the base (which refuses).
    void DoPropertySetDataEvent(DescType property, const AEDesc* data) override;
    // Fails when the document cannot take the file spec (a subclass refuses a file that is already open).
    virtual void FailOpen(const MFileSpec& spec);

    void DoCommand(long command) override;
    void UpdateMenus() override;
    // Asks to save, closes the sub-directors, then the file and the director; a refusal on the way leaves the
    // document open with its file.
    Boolean Close(Boolean quitting) override;
    void DoCloseEvent(CAppleEvent* event) override;
    void ChangeName(ConstStr255Param name) override;

    static void SetSaveOption(OSType option) { saveOption = option; }
    // Whether a name may become a file's name in its folder: not empty, no path separator or NUL, not "." or "..".
    static Boolean IsPlainFileName(ConstStr255Param name);

    CFile* GetFile() const { return itsFile; }
    void SetFile(CFile* file) { itsFile = file; }
    CPrinter* GetPrinter() const { return itsPrinter; }
    CPane* GetMainPane() const { return itsMainPane; }
    void SetMainPane(CPane* pane) { itsMainPane = pane; }
    short GetPageWidth() const { return pageWidth; }
    short GetPageHeight() const { return pageHeight; }
    Boolean GetAskToSave() const { return askToSave; }
    OSType GetSaveType() const { return saveType; }

protected:
    // Closes the sub-directors; false when one refuses.
    Boolean CloseSubDirectors(Boolean quitting);
    // Takes the page size from the printer's page rectangle.
    void TakePageSize();
    // Points the file object at spec, open for reading and writing, when it names another file.
    void RetargetFile(const MFileSpec& spec);
    // An event of this class and ID to this document, sent without a reply in mode.
    void SendToThis(AEEventClass eventClass, AEEventID eventID, long mode);

    CPane* itsMainPane;
    CFile* itsFile;
    CPrinter* itsPrinter;
    short pageWidth;
    short pageHeight;
    CPane* savedMainPane;
    CPrinter* savedPrinter;
    Boolean askToSave;
    OSType saveType;
};
