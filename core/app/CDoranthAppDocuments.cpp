// The application's image documents: new, pasted and opened ones, and the application's folders.

#include "app/CDoranthApp.h"
#include "app/CDoranthClipboard.h"
#include "documents/CBenchMainDocument.h"
#include "files/CFileFilterManager.h"
#include "files/CQuorvexNavigation.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/LException.h"
#include "foundation/MFileSpec.h"
#include "imageops/ResizeDialog.h"
#include "plugin-host/CPlugInManager.h"
#include "toolbox/storage/Folders.h"
#include "views/BusyCursors.h"
#include "views/CErrorChore.h"
#include "views/CWindow.h"

#include <algorithm>
#include <vector>

namespace {

// A new document is proposed at 512 by 384. kLayersScaled goes to SetSize for new and pasted
// documents alike.
enum : short { kNewSizeDialog = 525, kProposedWidth = 512, kProposedHeight = 384, kLayersScaled = 1 };
const char* const kAppFolderName = "Quorvex";

// The error a caught failure carries, whichever kit raised it.
SInt32 CaughtError()
{
    // Raises the exception being handled again to sort it by type, so this may be called only from
    // within a catch block; with no exception in flight a bare throw ends the program. Unknown
    // types give paramErr.
    try {
        throw;
    } catch (const CException& failure) {
        return failure.error;
    } catch (const LException& failure) {
        return failure.GetErrorCode();
    } catch (...) {
        return paramErr;
    }
}

// Hands out a copy, so that directors may come or go while a caller walks it. NthItem counts from
// 1, and a null list gives an empty vector.
std::vector<CDirector*> DirectorsOf(CDirectorOwner* owner)
{
    std::vector<CDirector*> directors;
    CPtrArray<CDirector>* list = owner->GetDirectors();
    for (long n = 1; list && n <= list->GetNumItems(); ++n)
        directors.push_back(list->NthItem(n));
    return directors;
}

void BringToFront(CDirector* director)
{
    if (CWindow* window = director ? director->GetWindow() : nullptr)
        window->Select();
}

} // namespace

void CDoranthApp::RemoveDirector(CDirector* director)
{
    // Keeps lastDocAdded from pointing at a document that has left the application.
    if (director && director == static_cast<CDirector*>(lastDocAdded))
        lastDocAdded = nullptr;
    CApplication::RemoveDirector(director);
}

void CDoranthApp::CreateDocumentHidden(unsigned char hidden)
{
    auto* document = new CBenchMainDocument(true);
    // Set before NewFile runs, so the document can already be reached through it while its window
    // is made; the catch below clears it again.
    lastDocAdded = document;
    try {
        document->NewFile(hidden);
    } catch (...) {
        // A window that could not be made whole takes its document along.
        delete document;
        lastDocAdded = nullptr;
        throw;
    }
}

void CDoranthApp::CreateDocument()
{
    ResizeInfo size = { kProposedWidth, kProposedHeight, 0 };
    // Copied, so that both tests agree even if the switch changes while the dialog is up. Asking
    // comes before the document is made, so cancelling leaves nothing to remove.
    Boolean askSize = gRequestSizeOnNew;
    if (askSize && !ResizeDialog(kNewSizeDialog, &size, true))
        return;
    CreateDocumentHidden(false);
    if (askSize) {
        try {
            lastDocAdded->SetSize(size.width, size.height, kLayersScaled);
        } catch (...) {
            // A document that could not take the chosen size is removed, and the failure goes on
            // to the caller.
            delete lastDocAdded;
            lastDocAdded = nullptr;
            throw;
        }
    }
    BringToFront(lastDocAdded);
}

void CDoranthApp::DoPasteNewDocument()
{
    auto* clipboard = dynamic_cast<CDoranthClipboard*>(gClipboard);
    short width = 0;
    short height = 0;
    // Without a readable picture no document is made. Otherwise the picture sets the size: 640 by
    // 480 on the clipboard gives a 640 by 480 document.
    if (!clipboard || clipboard->GetClipInfo('PICT', &width, &height) != noErr)
        return;
    CreateDocumentHidden(false);
    QX_ASSERT(lastDocAdded);
    lastDocAdded->SetSize(width, height, kLayersScaled);
    BringToFront(lastDocAdded);
    QX_ASSERT(lastDocAdded->GetGopher());
    // The paste goes directly to the new document's gopher, so it does not depend on which one the
    // application currently has.
    lastDocAdded->GetGopher()->DoCommand(kPasteCommand);
}

CBenchMainDocument* CDoranthApp::GetDocIfFileOpen(const MFileSpec& spec)
{
    for (CDirector* director : DirectorsOf(this)) {
        auto* document = dynamic_cast<CBenchMainDocument*>(director);
        // Documents without a file are passed over, and one whose file has since vanished from the
        // disk does not match either.
        if (!document || !document->GetFile())
            continue;
        MFileSpec file;
        document->GetMacFile(file);
        if (file.DoesExist() && file == spec)
            return document;
    }
    return nullptr;
}

void CDoranthApp::OpenDocument(MFileSpec* spec)
{
    // Stays null when the file turns out to be open already, since no document is added then.
    lastDocAdded = nullptr;
    SetWatchCursor();
    if (CBenchMainDocument* open = GetDocIfFileOpen(*spec)) {
        BringToFront(open);
        return;
    }
    try {
        OpenWithFilters(*spec);
    } catch (...) {
        SInt32 code = CaughtError();
        if (gFileFilterManager)
            gFileFilterManager->ReportFailure(spec->GetFileName());
        // An idle chore deletes itself once it has shown its alert, on the next pass of the loop.
        AssignIdleChore(new CErrorChore(code, gLastMessage));
        // The caller still gets a failure, but under the silent code, because the chore carries
        // the real code and message.
        Failure(kSilentFailure, 0);
    }
}

void CDoranthApp::OpenWithFilters(const MFileSpec& spec)
{
    // DoOpen reports only success or failure, so the document it made is found by comparing the
    // directors before and after.
    std::vector<CDirector*> before = DirectorsOf(this);
    try {
        // A missing filter manager counts as a failure and passes through the same clean-up as a
        // failed open.
        if (!gFileFilterManager || !gFileFilterManager->DoOpen(spec))
            Failure(kErrOpenDocumentFailed, 0);
        lastDocAdded = DocumentAddedSince(before);
    } catch (...) {
        SInt32 code = CaughtError();
        // The filters may have shown a document that holds part of the file: it goes.
        delete DocumentAddedSince(before);
        // Remains null even when a plug-in opens the file below, so a normal return does not prove
        // that lastDocAdded is set.
        lastDocAdded = nullptr;
        // A file no filter can open may be one a plug-in opens.
        if (code == kErrNoFilterCanOpen && itsPlugInManager && itsPlugInManager->TryPlugInOpenFile(spec) == noErr)
            return;
        Failure(code, gLastMessage);
    }
}

// Gives the first new image document in list order, or null; new directors of other kinds are
// ignored.
CBenchMainDocument* CDoranthApp::DocumentAddedSince(const std::vector<CDirector*>& before)
{
    for (CDirector* director : DirectorsOf(this)) {
        auto* document = dynamic_cast<CBenchMainDocument*>(director);
        if (document && std::find(before.begin(), before.end(), director) == before.end())
            return document;
    }
    return nullptr;
}

void CDoranthApp::ChooseAndOpenFiles()
{
    MFileSpec spec;
    Boolean chosen = false;
    if (gFileFilterManager) {
        chosen = gFileFilterManager->DoOpenDialog(spec);
    } else {
        CQuorvexNavigation dialog;
        chosen = dialog.PickSingleFileToOpen(spec, nullptr);
    }
    if (chosen)
        OpenDocument(&spec);
}

// ---- Folders -----------------------------------------------------------------------------------------------

MFileSpec CDoranthApp::GetAppFolder()
{
    FSRef support;
    // The system makes the Application Support folder when it is missing; the application's own
    // folder inside it is likewise made on first use.
    OSErr error = FSFindFolder(kUserDomain, kApplicationSupportFolderType, kCreateFolder, &support);
    if (error != noErr)
        Failure(error, 0);
    MFileSpec folder { MFileSpec(support), CBetterString(kAppFolderName) };
    if (!folder.DoesExist())
        folder.CreateFolder();
    return folder;
}

void CDoranthApp::MakeUserFolder()
{
}

MFileSpec CDoranthApp::GetUserFolder()
{
    return GetAppFolder();
}

Boolean CDoranthApp::GetSubFolder(const CBetterString& name, FSSpec* folder)
{
    // The user's folder is searched before the application's. A plain file of that name gives
    // false, and folder is written only on success.
    MFileSpec sub(GetUserFolder(), name);
    if (!sub.DoesExist())
        sub = MFileSpec(GetAppFolder(), name);
    if (!sub.DoesExist() || !sub.IsDirectory())
        return false;
    *folder = sub.GetResolvedFSSpec(false);
    return true;
}
