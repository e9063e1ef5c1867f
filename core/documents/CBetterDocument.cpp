/*
 * Moves a document's contents and settings between memory and its file. Opening reads the contents
 * and then the resources while the data fork is open for reading only. Saving goes in the order
 * contents, resources, window proxy, changed flag, so a failed write never reaches the step that
 * clears the flag. Save As puts a new file object into itsFile, has the same safe-save routine
 * write it, and gives up the former object only once that has worked. Print settings, page format
 * and window position pass through one helper that makes the file's resource fork current around a
 * list of steps.
 */
#include "documents/CBetterDocument.h"

#include "documents/CBetterDataFile.h"
#include "documents/CDocumentFiler.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"
#include "views/CGenericWindowSaver.h"
#include "views/CPrinter.h"
#include "views/CWindow.h"

namespace {

enum : SInt8 { kReadPermission = 1, kReadWritePermission = 3 };
enum : ScriptCode { kSystemScript = -2 };
constexpr ResType kPrintRecordType = 'PREC';

// Makes the file current for the scope and puts the former current resource file back, and closes the file.
class ResourceFileScope {
public:
    explicit ResourceFileScope(ResFileRefNum file)
        : previous(CurResFile())
        , file(file)
    {
        UseResFile(file);
    }
    ~ResourceFileScope()
    {
        // Closing also writes changed resources to disk, so what the steps added or removed takes
        // effect in the file here.
        CloseResFile(file);
        UseResFile(previous);
    }
    ResourceFileScope(const ResourceFileScope&) = delete;
    ResourceFileScope& operator=(const ResourceFileScope&) = delete;

private:
    ResFileRefNum previous;
    ResFileRefNum file;
};

void RemoveOld(ResType type, short id)
{
    Handle old = GetResource(type, id);
    if (!old)
        return;
    RemoveResource(old);
    UpdateResFile(CurResFile());
    // After RemoveResource the handle is no longer a resource but plain memory owned by this
    // function, so it is disposed and not released.
    DisposeHandle(old);
}

void AddFlattened(Handle flat, short id, const char* name)
{
    if (!flat)
        return;
    Str255 pascalName;
    CBetterString(name).GetPStr(pascalName);
    // On success the handle belongs to the resource file and is let go as a resource; on failure
    // it is still a plain handle that has to be disposed here.
    AddResource(flat, kPrintRecordType, id, pascalName);
    if (ResError() == noErr)
        ReleaseResource(flat);
    else
        DisposeHandle(flat);
}

} // namespace

CBetterDocument::CBetterDocument(unsigned char printable)
    : CDocument(false)
{
    // Virtual calls made during this constructor reach this class's versions, so a subclass's
    // MakePrinter cannot take part.
    if (printable)
        SetupPrinter();
}

void CBetterDocument::DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event)
{
    if (theChar == kBackspace)
        DoCommand(kClearCommand);
    else
        CBureaucrat::DoKeyDown(theChar, keyCode, event);
}

void CBetterDocument::MakePrinter()
{
    itsPrinter = new CPrinter(this);
}

CBetterDataFile* CBetterDocument::GetDataFile() const
{
    // The result is null both without a file and when itsFile is of another class; WriteSafely
    // turns either case into a failure.
    return dynamic_cast<CBetterDataFile*>(itsFile);
}

void CBetterDocument::OpenFile(const MFileSpec& spec)
{
    delete itsFile;
    // Cleared at once, so that a failing allocation below leaves no pointer to the deleted object.
    itsFile = nullptr;
    auto* file = new CBetterDataFile;
    itsFile = file;
    ScopeGuard forget([this] {
        if (itsFile && itsFile->IsOpen())
            itsFile->Close();
        delete itsFile;
        itsFile = nullptr;
    });
    file->SpecifySpec(spec);
    FailOpen(spec);
    file->Open(kReadPermission);
    ReadDocument();
    ReadResources();
    ShowProxy();
    if (itsWindow)
        itsWindow->Select();
    file->Close();
    forget.Dismiss();
}

Boolean CBetterDocument::DoSave()
{
    if (!itsFile)
        return DoSaveFileAs();
    // A failure here leaves the function before SetChanged, so the document still counts as
    // changed. WriteResources drops its own CException failures and cannot undo a save that has
    // worked.
    WriteSafely();
    WriteResources();
    ShowProxy();
    SetChanged(false);
    return true;
}

void CBetterDocument::WriteSafely()
{
    CBetterDataFile* file = GetDataFile();
    if (!file)
        Failure(kAssertionFailure, 0);
    // Asked before the save begins, because afterwards the file exists either way. Only a first
    // save sets the type here; DoSaveAs sets it itself when it has replaced a file.
    const bool made = !file->ExistsOnDisk();
    // Armed before OpenSafe, so that a failure halfway through opening is cleaned up too.
    // CloseSafe abandons the save itself when it fails, so this clean-up can run a second time and
    // has to tolerate that.
    ScopeGuard abandon([file] { file->CleanUpSafeSaveOnException(); });
    file->OpenSafe();
    if (made)
        file->SetFileTypeOnDisk(NewFileType());
    WriteDocument();
    file->CloseSafe();
    // CloseSafe opens the real file again if it was open when the save began; the document keeps
    // no fork open between operations.
    if (file->IsOpen())
        file->Close();
    abandon.Dismiss();
}

Boolean CBetterDocument::DoSaveAs(const MFileSpec& spec, unsigned long)
{
    // Choosing the document's own file is an ordinary save: no second file object is made for it.
    if (itsFile && itsFile->GetFileSpec() == spec)
        return DoSave();
    auto* file = new CBetterDataFile;
    CFile* former = itsFile;
    // Swapped in before anything is written, because WriteSafely finds its file through itsFile.
    itsFile = file;
    ScopeGuard keepFormer([this, file, former] {
        itsFile = former;
        delete file;
    });
    file->SpecifySpec(spec);
    FailOpen(spec);
    // Has to be read before WriteSafely, after which the answer would be true for a new file as
    // well.
    bool replacing = file->ExistsOnDisk();
    WriteSafely();
    if (replacing) {
        // The written file takes the type of new files, as if it had been made afresh.
        MFileSpec written = file->GetFileSpec();
        written.ChangeCreatorType(gSignature, NewFileType());
    }
    // Dismissed before the former object is deleted; otherwise a failure further down would put a
    // dangling pointer back into itsFile.
    keepFormer.Dismiss();
    delete former;
    if (itsWindow) {
        Str255 title;
        MFileSpec(spec).GetFileNameNoExt().GetPStr(title);
        itsWindow->SetTitle(title);
    }
    WriteResources();
    ShowProxy();
    SetChanged(false);
    return true;
}

Boolean CBetterDocument::DoSaveFileAs()
{
    MFileSpec spec;
    unsigned long type = NewFileType();
    if (!PickFileName(spec, &type))
        return false;
    if (gWatchCursor)
        SetCursor(*gWatchCursor);
    return DoSaveAs(spec, type);
}

Boolean CBetterDocument::PickFileName(MFileSpec& spec, unsigned long*)
{
    CDocumentFiler* filer = CDocumentFiler::Installed();
    // Without an installed filer the answer is the same as for a cancelled dialog: false, and
    // DoSaveFileAs saves nothing.
    return filer && filer->DoSaveDialog(spec, this);
}

void CBetterDocument::DoRevert()
{
    itsGopher = this;
    if (itsFile) {
        // Never dismissed, so the file is closed after a good read as well as after a failed one.
        // Unlike OpenFile, a failure keeps the file object. Only the contents are read again;
        // ReadResources is not called.
        ScopeGuard closeFile([this] {
            if (itsFile->IsOpen())
                itsFile->Close();
        });
        itsFile->Open(kReadPermission);
        ReadDocument();
    }
    if (itsWindow)
        itsWindow->Select();
}

void CBetterDocument::SetSaveFileTitle(short first, short second)
{
    saveFileTitle[0] = first;
    saveFileTitle[1] = second;
}

void CBetterDocument::GetMacFile(MFileSpec& spec)
{
    if (itsFile)
        spec = itsFile->GetFileSpec();
}

void CBetterDocument::ShowProxy()
{
    if (!itsWindow || !itsFile)
        return;
    FSSpec resolved = MFileSpec(itsFile->GetFileSpec()).GetResolvedFSSpec(false);
    SetWindowProxyFSSpec(itsWindow->GetMacWindow(), &resolved);
}

void CBetterDocument::ReadResources()
{
    // WithResourceFork uses itsFile unchecked, so the check stands here, outside the try block
    // that would drop the failure.
    if (!itsFile)
        Failure(kAssertionFailure, 0);
    // A file whose resources cannot be read still opens, with the settings it was made with.
    WithResourceFork(kReadPermission, [this] {
        ReadUserResource();
        ReadPrintResource();
        ReadWinPosResource();
    });
}

void CBetterDocument::WriteResources()
{
    // The contents are saved: the resources kept beside them are extras, and a failure here is dropped.
    WithResourceFork(kReadWritePermission, [this] {
        WriteUserResource();
        WritePrintResource();
        WriteWinPosResource();
    });
}

void CBetterDocument::WithResourceFork(signed char permission, const std::function<void()>& steps)
{
    // Taken before the fork is opened, because opening a resource file makes it the current one.
    ResFileRefNum current = CurResFile();
    try {
        MFileSpec spec = itsFile->GetFileSpec();
        if (permission == kReadWritePermission) {
            FSSpec fss = spec.GetResolvedFSSpec(false);
            // The result is not checked: an existing fork is left as it is, and one that could not
            // be made shows up below as a failed open.
            FSpCreateResFile(&fss, gSignature, NewFileType(), kSystemScript);
        }
        FSRef ref = spec.GetResolvedFSRef(false);
        ResFileRefNum fork = FSOpenResFile(&ref, permission);
        // A failed open gives -1, and the steps are then skipped without a report.
        if (fork > 0) {
            // The scope ends before the catch block runs, so a step that fails still gets the fork
            // closed.
            ResourceFileScope scope(fork);
            steps();
        }
    } catch (const CException&) {
        // Dropped, as the callers say.
    }
    UseResFile(current);
}

void CBetterDocument::ReadPrintResource()
{
    if (!itsPrinter)
        return;
    // A missing resource leaves the printer with the settings it already has.
    if (Handle settings = GetResource(kPrintRecordType, kPrintSettingsID)) {
        itsPrinter->RestorePrintSettingsFromHandle(settings);
        ReleaseResource(settings);
    }
    if (Handle format = GetResource(kPrintRecordType, kPageFormatID)) {
        itsPrinter->RestorePageFormatFromHandle(format);
        ReleaseResource(format);
    }
}

void CBetterDocument::WritePrintResource()
{
    if (!itsPrinter)
        return;
    // Both are flattened before the old resources go, so a failure in flattening leaves the stored
    // ones alone. A null handle is skipped by AddFlattened, and the file then has no such
    // resource.
    Handle settings = itsPrinter->SavePrintSettingsToHandle();
    Handle format = itsPrinter->SavePageFormatToHandle();
    RemoveOld(kPrintRecordType, kPrintSettingsID);
    RemoveOld(kPrintRecordType, kPageFormatID);
    AddFlattened(settings, kPrintSettingsID, "Print Settings");
    AddFlattened(format, kPageFormatID, "Page Format");
}

void CBetterDocument::ReadWinPosResource()
{
    if (!itsWindow)
        return;
    ResFileRefNum current = CurResFile();
    // Puts the document's fork back as the current file, whatever the saver selected and even if
    // it fails.
    ScopeGuard restore([current] { UseResFile(current); });
    CGenericWindowSaver saver;
    saver.RestoreWindow(itsWindow, kWindowPositionID);
}

void CBetterDocument::WriteWinPosResource()
{
    if (!itsWindow)
        return;
    CGenericWindowSaver saver;
    saver.SaveWindow(itsWindow, kWindowPositionID);
}
