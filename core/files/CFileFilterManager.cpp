/*
 * Connects documents with the file formats that read and write them. Opening asks the filters in
 * turn for a data file with a valid header, attaches it to a document and reads its layers; saving
 * writes through the selected type's filter and then moves the document to the written file.
 * Layers may wait unread in the document's file, so a file is closed or replaced only after they
 * are loaded or told their new place. The preset size option, the selected type and the save
 * dialog's document are shared between calls. Failures travel as exceptions.
 */
#include "files/CFileFilterManager.h"

#include "controls/CProgress.h"
#include "controls/CQuorvexDLOGDirector.h"
#include "controls/CStagedProcess.h"
#include "controls/MAlert.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CImageDocumentMaker.h"
#include "documents/CLayerPanorama.h"
#include "files/CDocumentBeforeRead.h"
#include "files/CFFManagerNavigation.h"
#include "files/CFileFilter.h"
#include "files/CImageDataFile.h"
#include "files/CLiffFileFilter.h"
#include "files/CQuorvexNavigation.h"
#include "files/CSFSaveAsMultipleFileNames.h"
#include "files/CSFSizeDialog.h"
#include "files/FileTypeUtilities.h"
#include "files/LiffFormat.h"
#include "files/MQX3LiffFileFilter.h"
#include "files/MQX4LiffFileFilter.h"
#include "foundation/AlertFunctions.h"
#include "foundation/CException.h"
#include "foundation/CStringTable.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/events/Processes.h"
#include "toolbox/storage/FileTypeMapping.h"
#include "toolbox/storage/Resources.h"
#include "views/CApplication.h"
#include "views/CDecorator.h"
#include "views/CDesktop.h"
#include "views/CErrorChore.h"
#include "views/CGenericWindowSaver.h"
#include "views/CWindow.h"
#include "views/QXModalDialog.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace {

enum : short {
    kFileStrings = 157,
    kSizeStrings = 158,
    kFileErrorStrings = 159,
    kUntitledStrings = 136,
    kSavingTitle = 8,
    kOpeningTitle = 9,
    kSavingFilesTitle = 10,
    kOpeningFilesTitle = 11,
    kSavingLead = 12,
    kOpeningLead = 13,
    kFileLead = 15,
    kFileTail = 16,
    kFiltersLead = 18,
    kErrorLevel = 512,
    kFailureLevel = 256,
    kLoadFailed = 5,
    kWindowPositionID = 128,
    kProgressMaximum = 100,
    kProgressFlags = 1,
    kProgressDelay = 180,
    kNeverSavedLayer = kVideoLayer
};

// Why a save failed, told in the error alert.
constexpr short kSaveReasonTexts = 167;
constexpr short kSaveReasonNeedsNewName = 1;
constexpr short kSaveReasonDoesNotReadBack = 2;

constexpr OSType kLiffType = 'Liff';
// The size option used when nobody is asked: for a preset in the background, for several files of
// one size, and as the starting value for a single file.
constexpr CSFSizeOption kCentre = 3;

void Log(const CBetterString& message, short level)
{
    AddSessionLogLine(message, level);
}

CBetterString Number(long value)
{
    return CBetterString(value);
}

// The text a failure's message reference names, among the plug-ins' texts too (a file format's reason is its
// plug-in's), or else the text of its code; empty when there is neither. Looking for it leaves the last failure as
// it was.
CBetterString ReasonOf(SInt32 error, SInt32 message)
{
    // The reference is decoded into a list and an index up front. An index of 0 or less names no
    // text, so the lookup is skipped and the error code's own text is used.
    const MessageLocation text = DecodeMessageReference(message);
    // A failed lookup raises a failure of its own and would overwrite the two globals. Putting
    // them back lets the caller go on reporting the failure it came with.
    const auto restore = [error, message] {
        gLastError = error;
        gLastMessage = message;
    };
    try {
        PlugInErrorTexts plugIns;
        CBetterString reason;
        try {
            if (text.index > 0)
                reason = CBetterString(text.listId, text.index);
        } catch (const CException&) {
            restore();
        }
        // Reached both when the reference named nothing and when its lookup failed, so a broken
        // reference still gives the text for the code.
        if (reason.length() == 0) {
            Str255 own;
            GetErrorMsgText(short(error), 0, own);
            reason = CBetterString(own);
        }
        return reason;
    } catch (const CException&) {
        restore();
        return CBetterString();
    }
}

CBetterString Piece(short list, short index)
{
    return CBetterString(list, index);
}

// The progress of opening or saving a file: the lead text, then the file's name without extension in quotes.
CBetterString ProgressMessage(short lead, const CFile& file)
{
    CBetterString message = Piece(kFileStrings, lead);
    message += "\"";
    message += MFileSpec(file.GetFileSpec()).GetFileNameNoExt();
    message += "\"";
    return message;
}

// Closes the data file, whatever the close says, and destroys it.
void Discard(CImageDataFile* file)
{
    // Accepts null, which lets callers discard a file they may never have got.
    if (!file)
        return;
    try {
        if (file->IsOpen())
            file->Close();
    } catch (const CException&) {
        // Destroyed anyway: nothing more can be done with it.
    }
    delete file;
}

CImageDataFile* ImageFileOf(CBenchMainDocument* document)
{
    // Null both without a document and when the document's file is of another kind, so callers
    // need one test for the two cases.
    return document ? dynamic_cast<CImageDataFile*>(document->GetFile()) : nullptr;
}

// Fails unless the file, as indexed now, holds every layer of the list that writing let go.
void FailUnlessHoldsLayersLetGo(CImageDataFile* file, const std::vector<CImageDataFile::WrittenLayer>& written)
{
    if (!file || !file->HoldsLayersLetGo(written))
        Failure(kErrAttachFileFailed, SpecifyMsg(kSaveReasonTexts, kSaveReasonDoesNotReadBack));
}

// A file that let layers go as it wrote them is indexed as written while it is still beside its name: one that
// does not hold them never takes the name, nor replaces the file that had it.
void FailUnlessReadsBack(CImageDataFile& file)
{
    const std::vector<CImageDataFile::WrittenLayer>& written = file.GetWrittenLayers();
    // When no written layer was let go, all pixels are still held elsewhere and the check is
    // skipped. Otherwise Attached indexes the new file before its layers are looked for.
    if (std::none_of(written.begin(), written.end(), [](const auto& entry) { return entry.letGo; }))
        return;
    file.Attached();
    FailUnlessHoldsLayersLetGo(&file, written);
}

// Closes (when open) and destroys a document's file.
void DisposeOfFile(CFile* file)
{
    if (!file)
        return;
    // Image data files go through Discard, which swallows a failing close. For another kind of
    // file a failure of Close reaches the caller, and the delete is not reached.
    auto* data = dynamic_cast<CImageDataFile*>(file);
    if (data) {
        Discard(data);
        return;
    }
    if (file->IsOpen())
        file->Close();
    delete file;
}

// Closes (when open) and destroys the document's file, and clears the field.
void DropFile(CBenchMainDocument* document)
{
    CFile* file = document->GetFile();
    // The field is cleared before the file is destroyed, so the document does not point to a dead
    // file even if closing it fails.
    document->SetFile(nullptr);
    DisposeOfFile(file);
}

} // namespace

CFileFilterManager* gFileFilterManager = nullptr;

// The global is set before any filter is made, because a filter registers itself through it and
// RegisterFileFilter fails while it is null. The LIFF filter is remembered, as it supplies the
// type used when no other is selected.
CFileFilterManager::CFileFilterManager()
    : mFilters(3)
    , mTypes(3)
    , mSelectedType(nullptr)
    , mOpenSizeOption(0)
    , mPresetSizeOption(0)
    , mLiffFilter(nullptr)
    , mSaveDialogDocument(nullptr)
{
    gFileFilterManager = this;
    try {
        mLiffFilter = new CLiffFileFilter;
        mSelectedType = mLiffFilter->GetFileType();
        new MQX4LiffFileFilter;
        new MQX3LiffFileFilter;
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the global must
        // be cleared here or it would point to a dead manager.
        gFileFilterManager = nullptr;
        throw;
    }
}

CFileFilterManager::~CFileFilterManager()
{
    // Cleared only while it still names this manager, so that destroying one leaves another's
    // registration alone.
    if (gFileFilterManager == this)
        gFileFilterManager = nullptr;
}

// ---- Registry and lists -----------------------------------------------------------------------------------

void CFileFilterManager::RegisterFilter(CFileFilter* filter)
{
    // The list owns the filter from here on, and its place in the list is its rank: opening and
    // type lookups take the first filter that fits.
    mFilters.Add(filter);
    filter->SetManager(this);
    filter->GetFileType()->MapExtensionsToType();
}

// Counts from 0 over the named filters that can load. This is the same test and order as in
// BuildLoadTypesList, so n here is item n + 1 there. Null past the end is what stops the loop in
// AppendOpenFormats.
CFileFilter* CFileFilterManager::GetNthOpenFilter(unsigned long n)
{
    unsigned long position = 0;
    for (long i = 1; i <= mFilters.GetNumItems(); ++i) {
        CFileFilter* filter = mFilters.NthItem(i);
        if (filter->Anonymous() || !filter->CanLoad())
            continue;
        // The position is compared and then raised. With filters A (no name), B and C, of which B
        // and C load, n = 0 gives B and n = 1 gives C.
        if (position++ == n)
            return filter;
    }
    return nullptr;
}

void CFileFilterManager::BuildLoadTypesList()
{
    // The list is shared with BuildSaveTypesList, so it holds whichever was built last. It is
    // emptied without disposing of its items, since a file type is by default a member of its
    // filter.
    mTypes.Empty();
    for (long i = 1; i <= mFilters.GetNumItems(); ++i) {
        CFileFilter* filter = mFilters.NthItem(i);
        if (!filter->Anonymous() && filter->CanLoad())
            mTypes.Add(filter->GetFileType());
    }
}

CPtrArray<CFileType>* CFileFilterManager::GetFileTypesList()
{
    // Callers get the shared list itself, not a copy; the next build changes it under them.
    return &mTypes;
}

CBetterString CFileFilterManager::GetNameOfType(unsigned long type)
{
    // A Pascal string of length 0: the question is put by type alone, without a file name. The
    // first filter that accepts the type gives the name, in registration order.
    unsigned char noName[1] = { 0 };
    for (long i = 1; i <= mFilters.GetNumItems(); ++i) {
        CFileType* fileType = mFilters.NthItem(i)->GetFileType();
        if (fileType->Discriminate(noName, type))
            return fileType->GetName();
    }
    return CBetterString();
}

// ---- Reports ----------------------------------------------------------------------------------------------

void CFileFilterManager::ReportError(short code) const
{
    CBetterString message(kFileStrings, kFiltersLead);
    message += CBetterString(kFileErrorStrings, code);
    Log(message, kErrorLevel);
}

void CFileFilterManager::ReportError(short code, const CBetterString& name) const
{
    CBetterString message(kFileStrings, kFileLead);
    message += name;
    message += CBetterString(kFileStrings, kFileTail);
    message += CBetterString(kFileErrorStrings, code);
    Log(message, kErrorLevel);
}

void CFileFilterManager::ReportFailure(const CBetterString& name) const
{
    // Copied before any text is fetched, so that the number shown at the end is the one the caller
    // failed with.
    const SInt32 error = gLastError;
    CBetterString message(kFileStrings, kFileLead);
    message += name;
    message += CBetterString(kFileStrings, kFileTail);
    CBetterString reason = ReasonOf(error, gLastMessage);
    // Without a known reason the sentence is just closed with a full stop. The code follows in
    // brackets either way, so error -43 ends the line with " (-43)".
    message += reason.length() > 0 ? reason : CBetterString(".");
    message += " (";
    message += Number(long(error));
    message += ")";
    Log(message, kFailureLevel);
}

// ---- Opening ----------------------------------------------------------------------------------------------

bool CFileFilterManager::DoOpenDialog(MFileSpec& spec)
{
    CQuorvexNavigation dialog;
    AppendOpenFormats(dialog);
    return dialog.PickSingleFileToOpen(spec, nullptr);
}

void CFileFilterManager::AppendOpenFormats(CNavigation& dialog)
{
    dialog.ClearFileTypeList();
    Str255 name;
    // This entry comes before the formats, so filter n of GetNthOpenFilter stands at place n + 1
    // of the menu, counted from 0.
    CBetterString("All Readable Documents").GetPStr(name);
    dialog.AppendFormatType(name);
    for (unsigned long n = 0; CFileFilter* filter = GetNthOpenFilter(n); ++n) {
        filter->GetFileType()->GetName().GetPStr(name);
        dialog.AppendFormatType(name);
    }
}

// Returns an open attempt that succeeded: the first filter that accepts the type, makes a file and
// finds the header valid. The caller owns the result. It does not return null; when every filter
// has been passed over it fails with kErrNoFilterCanOpen.
CImageDataFile* CFileFilterManager::OpenInputFile(CSFOpenSingleFileInfo* info, unsigned char report)
{
    try {
        FSRef ref = info->spec.GetResolved(false);
        // A file without a type of its own (from another program, or copied without its companion) is known by
        // the type its extension stands for, whether chosen, dropped or named on the command line.
        info->type = toolbox::FileTypeOfItem(OSType(info->type), info->spec.GetFileName().View());
        for (long i = 1; i <= mFilters.GetNumItems(); ++i) {
            CFileFilter* filter = mFilters.NthItem(i);
            // Three things pass the file on to the next filter: refusing it here, making no data
            // file, and a header that reads but is not valid. An exception while reading the
            // header is different, as it ends the search.
            if (!filter->CanOpen(info->type, ref))
                continue;
            CImageDataFile* file = filter->MakeInputFile(info);
            if (!file)
                continue;
            bool valid = false;
            try {
                file->ReadFileHeader();
                valid = file->ValidFile();
            } catch (...) {
                // The file belongs to nobody else yet, so it has to go before the exception does.
                Discard(file);
                throw;
            }
            if (valid)
                return file;
            Discard(file);
        }
        // Raised inside the try, so that this failure too is logged when a report was asked for.
        Failure(kErrNoFilterCanOpen, 0);
    } catch (const CException&) {
        if (report)
            ReportFailure(info->spec.GetFileName());
        throw;
    }
}

bool CFileFilterManager::DoOpen(const MFileSpec& spec)
{
    CSFOpenSingleFileInfo info;
    info.spec = spec;
    info.type = info.spec.GetType();
    CImageDataFile* file = OpenInputFile(&info, false);
    // Cleared so that the catch below does not look at a document left from an earlier open. The
    // inner DoOpen sets it once it has a document.
    mLastReadDocument = nullptr;
    bool opened = false;
    try {
        CProgress progress(kProgressMaximum, kFileStrings, kOpeningTitle, kProgressFlags, kProgressDelay);
        progress.SetStageProcess(file->GetProgress());
        CBetterString message = ProgressMessage(kOpeningLead, *file);
        message += "...";
        progress.SetMessage(message);
        file->SetSizeOption(mOpenSizeOption);
        opened = DoOpen(file, false, static_cast<CBenchMainDocument*>(nullptr));
        progress.Complete();
    } catch (...) {
        // After a failure the file may already belong to the document that was made for it. It is
        // destroyed here only when that document does not have it, otherwise it would be deleted
        // twice.
        if (!mLastReadDocument || mLastReadDocument->GetFile() != file)
            Discard(file);
        throw;
    }
    // False means the user cancelled the size question, which comes before any document is made,
    // so the file is still ours.
    if (!opened)
        Discard(file);
    return opened;
}

// Settles how images are placed, then reads the file into the given document or a new one. With
// group set and a document given, the file is measured against that document; otherwise just the
// number of sizes inside the file counts. Returns false only when the size question was cancelled,
// before anything was changed in a document.
bool CFileFilterManager::DoOpen(CImageDataFile* file, unsigned char group, CBenchMainDocument* document)
{
    mLastReadDocument = document;
    int width = 0;
    int height = 0;
    int sizes = file->GetSizes(&width, &height);
    CBetterString name = MFileSpec(file->GetFileSpec()).GetFileNameNoExt();
    CSFSizeOption option = kCentre;
    bool ask = false;
    if (group && document) {
        Rect frame;
        document->GetPanorama()->GetImageSrcFrame(&frame);
        // One size, equal to the frame in both directions, needs no choice. For a 512 by 512
        // document, a file with one 512 by 512 size passes, while one with 2 sizes does not, even
        // if its largest is 512 by 512.
        bool same = frame.right - frame.left == width && sizes == 1 && frame.bottom - frame.top == height;
        if (!same && mPresetSizeOption != 0)
            option = mPresetSizeOption;
        // A preset of 0 means no answer has been given for the group yet. Any other value was
        // already taken as the option above, so the user is asked once and not for each file.
        ask = !same && mPresetSizeOption == 0;
    } else {
        ask = sizes > 1;
    }
    if (ask) {
        CBetterString message = Piece(kSizeStrings, 1);
        message += name;
        message += Piece(kSizeStrings, 1);
        message += Piece(kSizeStrings, 2);
        message += Number(long(sizes));
        message += Piece(kSizeStrings, 3);
        message += Number(long(width));
        message += Piece(kSizeStrings, 4);
        message += Number(long(height));
        message += Piece(kSizeStrings, 5);
        if (!AskSize(false, message, &option))
            return false;
    }
    mOpenSizeOption = option;
    bool made = false;
    if (!document) {
        document = NewDoc(width, height, name);
        made = true;
        mLastReadDocument = document;
    }
    file->SetSizeOption(option);
    bool heldBack = false;
    try {
        DoOpen(file, document, made);
    } catch (const CException&) {
        // For a single file the failure goes straight on, but a document made here is first
        // brought on screen. In a group it is held until after the same step, and then raised
        // under the general open error.
        if (!group) {
            if (made)
                NewDocCreated(document, file);
            throw;
        }
        heldBack = true;
    }
    if (made)
        NewDocCreated(document, file);
    if (heldBack)
        Failure(kErrOpenDocumentFailed, 0);
    return true;
}

bool CFileFilterManager::AskSize(bool severalFiles, const CBetterString& message, CSFSizeOption* option)
{
    // No choice of how to place images of several sizes can stand for the user's: unattended, the open is
    // cancelled, as the user's Cancel would.
    if (toolbox::Unattended()) {
        toolbox::NoteUnattendedAnswer("the question \"" + std::string(message.View()) + "\"", "cancelled");
        return false;
    }
    CBetterString text(message);
    CSFSizeDialog dialog(severalFiles, &text);
    if (dialog.DoModalDialog(kOKCommand) != kOKCommand)
        return false;
    *option = dialog.GetOption();
    return true;
}

// Reads an attached file's layers into the document. The guard exists only for a document that was
// open before; a new one has nothing to go back to. The order is fixed: attach, start, read
// images, tell dependants, end the read, and only then close the file or leave it open for layers
// that load later.
bool CFileFilterManager::DoOpen(CImageDataFile* file, CBenchMainDocument* document, unsigned char newDocument)
{
    CLayerManager* layers = document->GetLayerManager();
    // Read into an open document, a file that fails part-way leaves it as it was: its layers, with none half read
    // nor waiting in a file the document does not keep, and what the reader set on the document besides them.
    std::optional<CDocumentBeforeRead> before;
    if (!newDocument)
        before.emplace(*document);
    try {
        AttachFile(document, file);
        // AttachFile may have put a reader of its own in place of the file passed in, so the read
        // goes on with the one the document now has.
        file = ImageFileOf(document);
        // Both switches are held during the read so that dependants and sorting do not run for
        // each layer. They have to be set back on the failure path too, before the snapshot is
        // rolled back.
        layers->SetBroadcasting(false);
        layers->DeferSorting(true);
        if (newDocument) {
            layers->RemoveAll();
            int width = 0;
            int height = 0;
            file->GetSizes(&width, &height);
            document->SetSize(short(width), short(height), 0);
        }
        file->StartRead(layers);
        // A plain count that hides the outer guard of the same name inside this block. With 2
        // layers before and 5 after, the document is marked changed; with no new layers its mark
        // stays.
        long before = layers->CountLayers();
        file->ImagesRead(layers, !newDocument);
        document->NumberReadLayers(before);
        layers->SetBroadcasting(true);
        layers->DeferSorting(false);
        // A new document is its file as read; layers read into an open one are a change it has not saved.
        if (newDocument)
            document->SetChanged(false);
        else if (layers->CountLayers() > before)
            document->SetChanged(true);
    } catch (const CException&) {
        layers->SetBroadcasting(true);
        layers->DeferSorting(false);
        // Resetting the guard without Keep runs its destructor, which takes the new layers out. It
        // is done before the report, so the document is already restored when the failure is
        // logged.
        before.reset();
        ReportFailure(file->GetName());
        throw;
    }
    try {
        layers->NotifyLayersAdded();
    } catch (const CException&) {
        // The layers are in; a dependant that could not follow catches up at the next change.
    }
    try {
        layers->SelectLayer(nullptr);
        file->EndRead(layers);
        // A filter that can defer leaves layers' pixels in the file, so the file must stay open.
        // For the others everything is in memory and it is closed.
        if (!file->GetFilter() || !file->GetFilter()->CanDefer())
            file->Close();
    } catch (const CException&) {
        before.reset();
        ReportFailure(file->GetName());
        throw;
    }
    // Kept only after EndRead and the close have worked; until this line a failure still undoes
    // the whole read.
    if (before)
        before->Keep();
    return true;
}

// Makes the file the document's own and leaves it open and indexed. The document's previous file
// is destroyed on the way, so a caller that still needs it must take it off the document first.
bool CFileFilterManager::AttachFile(CBenchMainDocument* document, CImageDataFile* file)
{
    CImageDataFile* current = ImageFileOf(document);
    if (current == file) {
        file->Attached();
        return true;
    }
    // The old format may have left layers waiting in its file while the new one cannot keep them
    // waiting. They are read in now, because the old file is destroyed just below.
    if (current && current->GetFilter() != file->GetFilter() && current->GetFilter() && current->GetFilter()->CanDefer()
        && !(file->GetFilter() && file->GetFilter()->CanDefer()))
        ForceLoad(document);
    DropFile(document);
    // A writer that cannot be read is replaced by a reader of the same filter for the same file.
    // The writer is closed but stays with the caller, so afterwards the document's file need not
    // be the pointer that was passed in. Callers compare the two before deleting.
    if (!file->CanOpenForRead()) {
        CSFOpenSingleFileInfo info;
        info.spec = file->GetFileSpec();
        info.type = file->GetType();
        file->Close();
        CImageDataFile* reader = file->GetFilter() ? file->GetFilter()->MakeInputFile(&info) : nullptr;
        if (!reader || !reader->CanOpenForRead()) {
            Discard(reader);
            Failure(kErrAttachFileFailed, 0);
        }
        file = reader;
    }
    document->SetFile(file);
    if (!file->IsOpen())
        file->Open(fsRdPerm);
    // Open may leave the file closed without throwing, so its state is tested again before the
    // file is indexed.
    if (!file->IsOpen())
        Failure(kErrAttachFileFailed, 0);
    file->Attached();
    return true;
}

bool CFileFilterManager::DetachFile(CBenchMainDocument* document)
{
    // False means there was no file to take off; it is not a failure.
    if (!document->GetFile())
        return false;
    DropFile(document);
    return true;
}

// Loads all layers while the document's file is still open. Without an open file it returns false
// and touches nothing, which is the normal case after reading a format that cannot defer, since
// that file has already been closed.
bool CFileFilterManager::ForceLoad(CBenchMainDocument* document)
{
    CFile* file = document->GetFile();
    if (!file || !file->IsOpen())
        return false;
    try {
        document->GetLayerManager()->LoadAllToBackingStore();
    } catch (const CException&) {
        ReportError(kLoadFailed);
        throw;
    }
    return true;
}

CBenchMainDocument* CFileFilterManager::NewDoc(int width, int height, CBetterString name)
{
    CBenchMainDocument* document = nullptr;
    if (CImageDocumentMaker* maker = CImageDocumentMaker::OfApplication()) {
        maker->CreateDocumentHidden(false);
        document = maker->GetLastDocAdded();
        if (!document)
            Failure(memFullErr, 0);
    } else {
        // An application without image windows (tools, tests) keeps the document off screen.
        document = new CBenchMainDocument(gApplication, short(width), short(height), nullptr);
    }
    document->SetSize(short(width), short(height), 1);
    // The fresh document's first layer goes, unless it is locked, so that the layers read later do
    // not lie on top of an empty one.
    CLayer* first = document->GetLayerManager()->GetNthLayer(1);
    if (first && !first->IsLocked())
        document->GetLayerManager()->DeleteLayer(first);
    Str255 title;
    if (name.length() > 0) {
        name.GetPStr(title);
    } else {
        Str255 untitled;
        GetIndString(untitled, kUntitledStrings, 1);
        CBetterString candidate(untitled);
        // The comma operator refills title from the candidate before each test, so the loop ends
        // with the accepted name in it. If the plain name is taken, the numbers start at 2: the
        // name itself, then the name with 2, then with 3.
        for (long n = 2; candidate.GetPStr(title), !TryWindowName(title); ++n) {
            candidate = CBetterString(untitled);
            candidate += " ";
            candidate += Number(n);
        }
    }
    document->ChangeName(title);
    if (CWindow* window = document->GetWindow()) {
        window->SetTitle(title);
        if (gApplication)
            gApplication->UpdateWindowEntry(window);
    }
    document->BroadcastChange(kDocumentNamed, title);
    return document;
}

void CFileFilterManager::NewDocCreated(CBenchMainDocument* document, CImageDataFile* file)
{
    if (gApplication)
        gApplication->BroadcastChange(kDocumentMade, document);
    // A document kept off screen is announced to the application but has nothing to place or show,
    // so the window steps end here.
    CWindow* window = document->GetWindow();
    if (!window)
        return;
    // The staggered place is set first and is only a default. A position kept in the file's
    // resources is restored later and so wins, and the window is shown after that.
    if (gDecorator)
        gDecorator->StaggerWindow(window);
    document->AutoFitToWindow();
    if (gDecorator)
        gDecorator->PlaceDocumentWindow(window);
    // Only read: a file without resources of its own gets none written beside it for being opened.
    if (file) {
        // Nothing is created by this call, so the file may turn out to have no resources; then no
        // position is restored. SaveWindow in DoSave stores the position under the same number.
        file->OpenResources(false);
        if (file->ResourcesAreOpen()) {
            CGenericWindowSaver saver;
            saver.RestoreWindow(window, kWindowPositionID);
        }
        file->CloseResources();
    }
    window->Show();
    window->Select();
    window->Update();
}

bool CFileFilterManager::TryWindowName(unsigned char* name)
{
    // Without a desktop there are no windows to clash with, so every name is free.
    if (!gDesktop)
        return true;
    for (long n = 1; n <= gDesktop->GetNumWindows(); ++n) {
        CWindow* window = gDesktop->NthWindow(n);
        if (!window)
            continue;
        Str255 title;
        window->GetElementName(title);
        // The two false arguments make the comparison ignore case and accents, so "cells" counts
        // as taken when a window is called "Cells".
        if (EqualString(title, name, false, false))
            return false;
    }
    return true;
}

// Reads one of several dropped files into an open document. The document's own file is set aside
// for the time and put back at the end, so the dropped file lends its layers without becoming the
// file that a save would write to.
void CFileFilterManager::DoOpen(const MFileSpec& spec, unsigned long type, int count, int position,
    unsigned char inBackground, CBenchMainDocument* document)
{
    // Nobody can be asked in the background, so images are centred. In the foreground the question
    // is put with the first file, and its answer stays in the preset for the rest of the drop.
    if (inBackground)
        mPresetSizeOption = kCentre;
    else if (position == 1)
        DoMultipleFilesMultipleSizes(count, 0, 0, 0);
    CFile* own = document->GetFile();
    // AttachFile destroys the file it finds on the document, so the field must be empty before the
    // dropped file is attached.
    document->SetFile(nullptr);
    CSFOpenSingleFileInfo info;
    info.spec = spec;
    info.type = type;
    CImageDataFile* dropped = nullptr;
    try {
        dropped = OpenInputFile(&info, true);
    } catch (...) {
        document->SetFile(own);
        throw;
    }
    try {
        bool opened = DoOpen(dropped, count > 1, document);
        // The dropped file is about to go, so layers waiting in it must be read now; later the
        // document would look for them in its own file.
        if (opened)
            ForceLoad(document);
    } catch (const CException&) {
        if (inBackground) {
            // A background drop reports by a beep and an idle chore and does not pass the failure
            // on. Control then goes on to the clean-up shared with success.
            SysBeep(1);
            if (gApplication)
                gApplication->AssignIdleChore(new CErrorChore(gLastError, gLastMessage));
        } else {
            // Either the document took the dropped file or it is still loose; exactly one of the
            // two ways destroys it. The normal path below makes the same distinction.
            if (document->GetFile() != dropped)
                Discard(dropped);
            else
                DropFile(document);
            document->SetFile(own);
            throw;
        }
    }
    if (document->GetFile() == dropped)
        DropFile(document);
    else
        Discard(dropped);
    document->SetFile(own);
}

// Chooses the size option for a set of files and keeps it in mPresetSizeOption. One file sets 0,
// which leaves the question to that file; one common size needs no question and centres. A sizes
// value of 0 means the number is not known, as in a drop, and selects another wording. False means
// cancelled, with the preset unchanged.
bool CFileFilterManager::DoMultipleFilesMultipleSizes(int files, int sizes, int width, int height)
{
    if (files == 1) {
        mPresetSizeOption = 0;
        return true;
    }
    if (sizes == 1) {
        mPresetSizeOption = kCentre;
        return true;
    }
    CBetterString message = Piece(kSizeStrings, 6);
    message += Number(long(files));
    message += Piece(kSizeStrings, 7);
    if (sizes == 0) {
        message += Piece(kSizeStrings, 8);
    } else {
        message += Number(long(sizes));
        // The bounds are named only when both are known and not zero; otherwise a closing text
        // without numbers is used.
        if (width && height) {
            message += Piece(kSizeStrings, 3);
            message += Number(long(width));
            message += Piece(kSizeStrings, 4);
            message += Number(long(height));
            message += Piece(kSizeStrings, 5);
        } else {
            message += Piece(kSizeStrings, 9);
        }
    }
    CSFSizeOption option = mPresetSizeOption;
    if (!AskSize(true, message, &option))
        return false;
    mPresetSizeOption = option;
    return true;
}

// ---- Save dialogs and types -------------------------------------------------------------------------------

bool CFileFilterManager::IsSaveFilter(CFileFilter* filter, CBetterDocument* document)
{
    return !filter->Anonymous() && filter->CanSave() && filter->CanWriteDocument(document);
}

std::vector<CFileFilter*> CFileFilterManager::SaveFilters(CBetterDocument* document)
{
    // The order of this list is the order of the format menu, so an index chosen there is valid
    // only for a list built for the same document.
    std::vector<CFileFilter*> filters;
    for (long i = 1; i <= mFilters.GetNumItems(); ++i) {
        if (IsSaveFilter(mFilters.NthItem(i), document))
            filters.push_back(mFilters.NthItem(i));
    }
    return filters;
}

CFileFilter* CFileFilterManager::GetNthSaveFilter(unsigned long n)
{
    // The list is built anew for the document the dialog is running for. An index beyond it gives
    // null, which disables the Options button.
    std::vector<CFileFilter*> filters = SaveFilters(mSaveDialogDocument);
    return n < filters.size() ? filters[n] : nullptr;
}

// Runs the dialog for the given filters and returns the index of the chosen one in that same
// vector, or -1 on cancel. Callers must therefore go on using the vector they passed in.
long CFileFilterManager::RunSaveDialog(MFileSpec& spec, unsigned long type, const std::vector<CFileFilter*>& filters)
{
    CFFManagerNavigation dialog(this, false);
    dialog.ClearFileTypeList();
    for (CFileFilter* filter : filters) {
        Str255 name;
        filter->GetFileType()->GetName().GetPStr(name);
        dialog.AppendFormatType(name);
    }
    // The file's own format, else LIFF, is chosen first; a document's file gives its folder and name.
    auto own = std::find_if(filters.begin(), filters.end(),
        [type](CFileFilter* filter) { return filter->GetSavedFileType(nullptr) == OSType(type); });
    if (own == filters.end())
        own = std::find(filters.begin(), filters.end(), mLiffFilter);
    if (own != filters.end()) {
        NavMenuItemSpec entry {};
        // The distance from the start is the menu index: the third filter gives 2. Without a match
        // for the type or for LIFF the dialog keeps its own first choice.
        entry.menuType = OSType(own - filters.begin());
        dialog.DoNavCustomPopUpSelection(&entry, nullptr);
    }
    if (spec.DoesExist()) {
        Str255 name;
        spec.GetFileName().GetPStr(name);
        dialog.SetDefaultFilenameForNextDialogFromPascalString(name);
        dialog.SetStartFolderForNextDialog(spec.GetParent());
    }
    unsigned long flags = 0;
    dialog.GetOptionsFlagsForNextDialog(&flags);
    // The dialog's own replace question is turned off, because the extension may still change
    // after it closes. ConfirmReplace asks later about the final name.
    dialog.SetOptionFlagsForNextDialog(flags | kNavDontConfirmReplacement);
    if (!dialog.PickSingleFileForSave(spec, type))
        return -1;
    return dialog.GetChosenFormatIndex();
}

bool CFileFilterManager::DoSaveDialog(MFileSpec& spec, CBenchMainDocument* document)
{
    // Clears mSaveDialogDocument on every way out, including exceptions. The field is needed while
    // the dialog runs, since the Options button looks up its filter through it.
    struct DialogDocument {
        CBenchMainDocument*& field;
        ~DialogDocument() { field = nullptr; }
    } scope { mSaveDialogDocument };
    unsigned long type = kLiffType;
    if (document) {
        // The document's present type and file become the dialog's starting format, folder and
        // name. Without a document the type stays LIFF.
        document->GetFileType(&type);
        document->GetMacFile(spec);
    }
    mSaveDialogDocument = document;
    std::vector<CFileFilter*> filters = SaveFilters(document);
    long chosen = RunSaveDialog(spec, type, filters);
    if (chosen < 0)
        return false;
    QX_ASSERT(size_t(chosen) < filters.size());
    mSelectedType = filters[size_t(chosen)]->GetFileType();
    try {
        // Declining to replace an existing file arrives as an exception and is turned into false,
        // the same answer as cancelling the dialog.
        spec = CheckFileSpecForWrite(spec, *filters[size_t(chosen)], true);
    } catch (const CException&) {
        return false;
    }
    return true;
}

bool CFileFilterManager::DoSaveDialog(MFileSpec& spec, CBetterDocument* document)
{
    mSaveDialogDocument = nullptr;
    std::vector<CFileFilter*> filters = SaveFilters(document);
    long chosen = RunSaveDialog(spec, 0, filters);
    if (chosen < 0)
        return false;
    QX_ASSERT(size_t(chosen) < filters.size());
    try {
        spec = CheckFileSpecForWrite(spec, *filters[size_t(chosen)], true);
    } catch (const CException&) {
        return false;
    }
    return true;
}

void CFileFilterManager::DoSaveOptionsForCurrentFilter(CNavigation* dialog)
{
    // The index comes from the dialog and the filter from the document it runs for. The options
    // get that document's file, or null when it has none yet.
    CFileFilter* filter = GetNthSaveFilter((unsigned long)(dialog->GetChosenFormatIndex()));
    if (filter)
        filter->DoSaveOptions(ImageFileOf(mSaveDialogDocument));
}

void CFileFilterManager::BuildSaveTypesList(bool imageDocumentsOnly)
{
    mTypes.Empty();
    for (long i = 1; i <= mFilters.GetNumItems(); ++i) {
        CFileFilter* filter = mFilters.NthItem(i);
        if (!filter->Anonymous() && filter->CanSave() && (!imageDocumentsOnly || filter->CanWriteImageDocuments()))
            mTypes.Add(filter->GetFileType());
    }
}

CFileType* CFileFilterManager::SelectAFileType(CFileType* type)
{
    // Null is the way to ask for the default: it selects the LIFF type, so the selection is not
    // left empty by this call.
    mSelectedType = type ? type : mLiffFilter->GetFileType();
    return mSelectedType;
}

bool CFileFilterManager::CanWeSaveThisType(unsigned long type)
{
    for (long i = 1; i <= mFilters.GetNumItems(); ++i) {
        if (mFilters.NthItem(i)->GetSavedFileType(nullptr) == OSType(type))
            return true;
    }
    return false;
}

static_assert(kLiffFileType == CDocumentFiler::kNativeFileType, "documents without a file of their own are LIFF");

bool CFileFilterManager::GetTypeOfFile(CFile* file, unsigned long* type)
{
    auto* imageFile = dynamic_cast<CImageDataFile*>(file);
    if (imageFile)
        *type = imageFile->GetType();
    // For a file of another kind the type is left untouched, so the caller may use it only when
    // this returns true.
    return imageFile != nullptr;
}

void CFileFilterManager::ReadDocumentFile(CBenchMainDocument* document)
{
    CSFOpenSingleFileInfo info;
    document->GetMacFile(info.spec);
    document->GetFileType(&info.type);
    CImageDataFile* file = OpenInputFile(&info, true);
    // Runs only when the read fails. If the document has taken the file it stays there but closed;
    // otherwise it is deleted here.
    ScopeGuard discard([document, file] {
        if (document->GetFile() != file)
            delete file;
        else if (file->IsOpen())
            file->Close();
    });
    // Passing true treats the document as new: its layers are removed, it takes the file's size,
    // and it ends up unchanged.
    DoOpen(file, document, true);
    discard.Dismiss();
}

void CFileFilterManager::DescribeFileType(unsigned long type, unsigned char* description)
{
    FileTypeDescription(type, description, 0);
}

// ---- File names -------------------------------------------------------------------------------------------

void CFileFilterManager::ConfirmReplace(MFileSpec& spec) const
{
    if (!spec.DoesExist())
        return;
    CBetterString message("A file called \"");
    message += spec.GetFileName();
    message += "\" already exists.  Are you sure you want to replace the existing document with this one?";
    MAlert alert(message, CBetterString("Replace"), CBetterString("Cancel"));
    // Cancelling is raised as userCanceledErr, so that the callers' later steps are skipped
    // without each having to test an answer.
    if (alert.mCancelled)
        Failure(userCanceledErr, 0);
}

// Returns the name to write, with an extension that fits the filter. A missing or foreign
// extension makes it set the filter's first one, and as the name is then not the one the user saw,
// an existing file is asked about. With a fitting extension the question depends on askForKept.
MFileSpec CFileFilterManager::CheckFileSpecForWrite(const MFileSpec& spec, CFileFilter& filter, bool askForKept) const
{
    MFileSpec target(spec);
    CBetterString extension = target.GetExtension();
    std::vector<CBetterString> extensions = filter.GetFileExtensions();
    QX_ASSERT(extensions.size() > 0);
    if (extension.length() == 0) {
        target = MFileSpec(target.GetParent(), target.GetFileName());
        target.SetExtension(extensions.front());
    } else if (!filter.DoesSupportExtension(extension)) {
        target.SetExtension(extensions.front());
    } else if (!askForKept) {
        return target;
    }
    ConfirmReplace(target);
    return target;
}

MFileSpec CFileFilterManager::CheckFileSpecForWrite(
    const MFileSpec& spec, CBetterString extension, bool askForKept) const
{
    MFileSpec target(spec);
    CBetterString current = target.GetExtension();
    if (current.length() == 0) {
        target = MFileSpec(target.GetParent(), target.GetFileName());
        target.SetExtension(extension);
    } else if (!(current == extension)) {
        target.SetExtension(extension);
    } else if (!askForKept) {
        return target;
    }
    ConfirmReplace(target);
    return target;
}

// ---- Saving -----------------------------------------------------------------------------------------------

bool CFileFilterManager::DoSave(CBenchMainDocument* document, const MFileSpec& spec)
{
    // Settled before anything is written. SaveUnderANewName ends in DoSaveAs, which already
    // reports its own success, so SaveSucceeded is not called again here.
    if (NeedsANewName(document))
        return SaveUnderANewName(document);
    bool saved = ImageFileOf(document) ? SaveSameFileSameFilter(document) : SaveFirstTime(document, spec);
    if (saved)
        SaveSucceeded(document);
    return saved;
}

bool CFileFilterManager::DoSaveAs(CBenchMainDocument* document, const MFileSpec& spec)
{
    CImageDataFile* current = ImageFileOf(document);
    // An export writes its file and leaves the document with its old file, its name and its
    // changed mark; the returned writer is destroyed at once.
    if (SavesAnExport(current, spec)) {
        WriteNewFile(document, spec, false);
        return true;
    }
    bool saved = false;
    // Same place and same filter can be rewritten through the file already held. Every other case
    // goes through a new writer, and the three branches for it differ only in when they apply.
    if (!current)
        saved = SaveFirstTime(document, spec);
    else if (current->GetFileSpec() == spec && mSelectedType && current->GetFilter() == mSelectedType->GetFilter())
        saved = SaveSameFileSameFilter(document);
    else if (current->GetFileSpec() == spec)
        saved = SaveSameFileDifferentFilter(document, spec);
    else
        saved = SaveDifferentFileAnyFilter(document, spec);
    if (saved)
        SaveSucceeded(document);
    return saved;
}

bool CFileFilterManager::SavesAnExport(CImageDataFile* current, const MFileSpec& spec) const
{
    CFileFilter* filter = mSelectedType ? mSelectedType->GetFilter() : nullptr;
    // Saving over the document's present file is not treated as an export even when the filter is
    // one, because the document has to follow the file that takes its place.
    return filter && filter->IsExportFormat() && !(current && current->GetFileSpec() == spec);
}

bool CFileFilterManager::SaveFirstTime(CBenchMainDocument* document, const MFileSpec& spec)
{
    return SaveDifferentFileAnyFilter(document, spec);
}

bool CFileFilterManager::SaveSameFileDifferentFilter(CBenchMainDocument* document, const MFileSpec& spec)
{
    return SaveDifferentFileAnyFilter(document, spec);
}

// Writes the whole document to a new data file and returns it closed. With toBeTheDocumentsFile
// the writer may let layers go as it writes them, the file it replaces is held, and the result is
// read back first; an export or copy does none of this, because the layers stay with the document.
std::unique_ptr<CImageDataFile> CFileFilterManager::WriteNewFile(
    CBenchMainDocument* document, const MFileSpec& spec, bool toBeTheDocumentsFile)
{
    if (!mSelectedType || !mSelectedType->GetFilter())
        mSelectedType = mLiffFilter->GetFileType();
    CFileFilter* filter = mSelectedType->GetFilter();
    // No document is passed, so nothing is attached and the document keeps its old file during the
    // write. Layers waiting there can still be read.
    std::unique_ptr<CImageDataFile> writer(CreateFile(nullptr, filter, spec));
    if (!writer)
        Failure(kErrNoFilterCanSave, 0);
    writer->SetLetsWrittenLayersGo(toBeTheDocumentsFile && filter->CanDefer());
    // The document takes the file only after it has its name: until then, the file it replaces is kept.
    if (toBeTheDocumentsFile)
        writer->HoldReplacedFile();
    try {
        DoSave(document, writer.get());
        if (toBeTheDocumentsFile)
            FailUnlessReadsBack(*writer);
        writer->Close();
    } catch (...) {
        writer->CleanUpSafeSaveOnException();
        throw;
    }
    return writer;
}

bool CFileFilterManager::SaveDifferentFileAnyFilter(CBenchMainDocument* document, const MFileSpec& spec)
{
    // The written file is complete, and reads back, before it takes its name; the file it replaces stays beside it
    // until the document has taken the new one and every layer knows where to be read from. A failure on the way
    // leaves the document with its old file, from which the layers that writing let go are read again as before,
    // and the files on disk as they were.
    std::unique_ptr<CImageDataFile> writer = WriteNewFile(document, spec, true);
    // Copied, so that the list does not change when the writer is attached and indexed below.
    const std::vector<CImageDataFile::WrittenLayer> written = writer->GetWrittenLayers();
    // The old file stays open until every layer knows where to be read from.
    std::unique_ptr<CFile, void (*)(CFile*)> former(document->GetFile(), DisposeOfFile);
    // With the field empty, AttachFile finds no old file to destroy. The old one is held by former
    // until this function ends.
    document->SetFile(nullptr);
    try {
        AttachFile(document, writer.get());
        FailUnlessHoldsLayersLetGo(ImageFileOf(document), written);
        FollowWrittenLayers(document, written, dynamic_cast<CImageDataFile*>(former.get()));
    } catch (...) {
        writer->CleanUpSafeSaveOnException();
        // AttachFile may have given the document a reader in place of the writer. That reader is
        // destroyed here, while the writer is left to its own pointer, and then the old file goes
        // back on the document.
        if (document->GetFile() != writer.get())
            DropFile(document);
        document->SetFile(former.release());
        writer->PutBackReplacedFile();
        throw;
    }
    writer->DiscardReplacedFile();
    // If the document took the writer itself, ownership passes to it. If it has a separate reader,
    // the writer is destroyed when this function returns.
    if (document->GetFile() == writer.get())
        writer.release();
    return true;
}

namespace {

// Whether two descriptions give images of one size and kind.
bool SameImage(const CFileImageInfo& a, const CFileImageInfo& b)
{
    return a.width == b.width && a.height == b.height && a.depth == b.depth && a.grey == b.grey
        && a.samples == b.samples;
}

// Whether the layer's image waits in its document's file.
bool Unread(CLayer* layer)
{
    // Both halves are needed: a layer can keep its index after its pixels were read, and one
    // without an image may never have had a place in a file.
    return !layer->GetImage() && layer->GetDeferredIndex() >= 0;
}

// Reads the layer from the file it waits in.
void ReadFrom(CImageDataFile* file, CLayer* layer)
{
    file->ImageDeferredRead(
        layer, layer->GetDeferredParam1(), layer->GetDeferredParam2(), int(layer->GetDeferredIndex()));
}

// The same; false when that fails.
bool TryReadFrom(CImageDataFile* file, CLayer* layer)
{
    try {
        ReadFrom(file, layer);
        return true;
    } catch (const CException&) {
        return false;
    }
}

// Where a file holds the image of a layer it wrote.
struct Place {
    CLayer* layer = nullptr;
    unsigned long position1 = 0;
    unsigned long position2 = 0;
    int image = 0;
};

Place PlaceOf(CImageDataFile* file, const CImageDataFile::WrittenLayer& entry)
{
    CFileImageInfo info;
    file->GetImageInfo(&info, entry.image);
    return { entry.layer, info.position1, info.position2, entry.image };
}

void MoveTo(const Place& place)
{
    place.layer->SetDeferredPlace(place.position1, place.position2, place.image);
}

} // namespace

// Gives layers their places in the new file after a save. First the layers let go are compared and
// their new places gathered, then whatever else waits in the old file is read, and only then are
// the places set. Without an old file there is nothing to move.
void CFileFilterManager::FollowWrittenLayers(
    CBenchMainDocument* document, const std::vector<CImageDataFile::WrittenLayer>& written, CImageDataFile* former)
{
    CImageDataFile* file = ImageFileOf(document);
    if (!former)
        return;
    // Each layer let go learns where it is read from only once all are found: a failure on the way leaves every one
    // reading from the old file.
    std::vector<CLayer*> followed;
    std::vector<Place> places;
    for (const CImageDataFile::WrittenLayer& entry : written) {
        if (!entry.letGo || !file)
            continue;
        followed.push_back(entry.layer);
        CFileImageInfo before, after;
        // The layer's index still belongs to the old file here, while entry.image counts in the
        // new one. The two must not be mixed up.
        former->GetImageInfo(&before, int(entry.layer->GetDeferredIndex()));
        file->GetImageInfo(&after, entry.image);
        // One let go may have been read again since (the preview draws the top layer): it stays as it is. One the
        // new file would give back otherwise is read from the old file, or failing that, from what was written.
        if (!SameImage(before, after) && (!Unread(entry.layer) || TryReadFrom(former, entry.layer)))
            continue;
        places.push_back(PlaceOf(file, entry));
    }
    // Whatever else waits in the old file is read from it before it closes.
    CLayerManager* layers = document->GetLayerManager();
    for (CLayer* layer = layers->GetFirstLayer(); layer; layer = layers->GetNextLayer(layer)) {
        // The layers in followed are left out, since they have been dealt with above. A failure
        // here is passed on, and no place has been changed yet.
        if (Unread(layer) && std::find(followed.begin(), followed.end(), layer) == followed.end())
            ReadFrom(former, layer);
    }
    for (const Place& place : places)
        MoveTo(place);
}

CFileType* CFileFilterManager::TypeToRewrite(CImageDataFile* file, CBenchMainDocument* document) const
{
    CFileFilter* own = file->GetFilter();
    // The file's own filter may write what this reader cannot, so the same format can be saved
    // again through a new writer. Null means the format cannot take this document.
    if (own && own->CanSave() && own->CanWriteDocument(document))
        return own->GetFileType();
    return nullptr;
}

bool CFileFilterManager::NeedsANewName(CBenchMainDocument* document) const
{
    CImageDataFile* file = ImageFileOf(document);
    return file && !file->CanOpenForWrite() && !TypeToRewrite(file, document);
}

bool CFileFilterManager::SaveUnderANewName(CBenchMainDocument* document)
{
    // Another format's bytes under the file's own name would leave a file that no longer is what its name says.
    if (toolbox::Unattended()) {
        toolbox::NoteUnattendedAnswer("the Save dialog for a new name", "cancelled");
        Failure(kErrNoFilterCanSave, SpecifyMsg(kSaveReasonTexts, kSaveReasonNeedsNewName));
    }
    MFileSpec spec;
    if (!DoSaveDialog(spec, document))
        return false;
    // The dialog has set mSelectedType, which DoSaveAs uses to choose its way of saving.
    return DoSaveAs(document, spec);
}

// Rewrites the document's own file in its own format. A file object that can write is reopened
// safely and written again; one that can only read hands over to a new writer under the same name.
// The layers get their new places only after the new file is open.
bool CFileFilterManager::SaveSameFileSameFilter(CBenchMainDocument* document)
{
    CImageDataFile* file = ImageFileOf(document);
    if (!file)
        Failure(kErrNoFilterCanSave, 0);
    if (!file->CanOpenForWrite()) {
        CFileType* type = TypeToRewrite(file, document);
        if (!type)
            Failure(kErrNoFilterCanSave, SpecifyMsg(kSaveReasonTexts, kSaveReasonNeedsNewName));
        mSelectedType = type;
        return SaveDifferentFileAnyFilter(document, file->GetFileSpec());
    }
    if (file->IsOpen())
        file->Close();
    file->OpenSafe();
    // The layers let go are read from the file as it was until the save is complete, and from it as written after.
    file->SetLetsWrittenLayersGo(file->GetFilter() && file->GetFilter()->CanDefer());
    // Ends the letting go on success and failure alike; the file object lives on with the document
    // and must not carry the setting into later use.
    ScopeGuard stopLettingGo([file] { file->SetLetsWrittenLayersGo(false); });
    bool indexed = false;
    std::vector<Place> places;
    try {
        // None
        DoSave(document, file);
        // The file as written is indexed, and where it holds each layer let go found, while the old one still has
        // its name: one that does not read back is never put in its place, and the layers let go go on reading
        // from the old one.
        indexed = true;
        file->Attached();
        FailUnlessHoldsLayersLetGo(file, file->GetWrittenLayers());
        for (const CImageDataFile::WrittenLayer& entry : file->GetWrittenLayers())
            if (entry.letGo)
                places.push_back(PlaceOf(file, entry));
        // The old file stays beside the name until the new one is open for the layers to be read from.
        file->HoldReplacedFile();
        file->CloseSafeLeavingClosed();
        file->Open(fsRdPerm);
    } catch (...) {
        // The order matters: the half-written file goes, the old one gets its name back, and only
        // then is it opened again for the waiting layers.
        file->CleanUpSafeSaveOnException();
        file->PutBackReplacedFile();
        ReopenAsBefore(file, indexed);
        throw;
    }
    file->DiscardReplacedFile();
    // Done when nothing can send the save back any more, so a failed save leaves the layers with
    // their places in the old file.
    for (const Place& place : places)
        MoveTo(place);
    return true;
}

void CFileFilterManager::ReopenAsBefore(CImageDataFile* file, bool indexAgain)
{
    try {
        // The document keeps its file, open for reading again as it was before the save.
        file->Close();
        // Only a format that defers needs its file open between saves. The index is read again
        // only if the failed save had begun to change it.
        if (file->GetFilter() && file->GetFilter()->CanDefer()) {
            file->Open(fsRdPerm);
            if (indexAgain)
                file->Attached();
        }
    } catch (const CException&) {
        // The failure that stopped the save is the one to report.
    }
}

CPtrArray<CLayer>* CFileFilterManager::ImagesList(CLayerManager* manager, unsigned char selectedOnly)
{
    // The caller owns the list but not the layers in it. Video layers are left out of every list,
    // and with selectedOnly the unselected ones too.
    auto* list = new CPtrArray<CLayer>(3);
    for (CLayer* layer = manager->GetFirstLayer(); layer; layer = manager->GetNextLayer(layer)) {
        if (layer->GetLayerType() == kNeverSavedLayer || (selectedOnly && !layer->IsSelected()))
            continue;
        list->Add(layer);
    }
    return list;
}

// Writes all savable layers and then the window's position. The count is set before StartWrite,
// and the resources are opened only after EndWrite has finished the image data. It neither closes
// the file nor puts it in place; that is the caller's part.
bool CFileFilterManager::DoSave(CBenchMainDocument* document, CImageDataFile* file)
{
    CLayerManager* layers = document->GetLayerManager();
    std::unique_ptr<CPtrArray<CLayer>> list(ImagesList(layers, false));
    CProgress progress(kProgressMaximum, kFileStrings, kSavingTitle, kProgressFlags, kProgressDelay);
    progress.SetMessage(ProgressMessage(kSavingLead, *file));
    progress.SetStageProcess(file->GetProgress());
    file->SetImageCount(int(list->GetNumItems()));
    file->StartWrite(layers);
    file->ImagesWrite(list.get());
    file->EndWrite(layers);
    file->OpenResources(true);
    if (CWindow* window = document->GetWindow()) {
        CGenericWindowSaver saver;
        saver.SaveWindow(window, kWindowPositionID);
    }
    file->CloseResources();
    progress.Complete();
    return true;
}

CImageDataFile* CFileFilterManager::CreateFile(CBenchMainDocument* document, CFileFilter* filter, const MFileSpec& spec)
{
    if (document && document->GetFile()) {
        try {
            // The document's present file is about to be destroyed, so its waiting layers are read
            // first. If that fails the file is dropped all the same and the failure goes on.
            ForceLoad(document);
        } catch (...) {
            DropFile(document);
            throw;
        }
        DropFile(document);
    }
    CSFFileInfo info;
    info.spec = spec;
    CImageDataFile* writer = filter->MakeOutputFile(&info);
    if (writer && document)
        AttachFile(document, writer);
    return writer;
}

void CFileFilterManager::SaveSucceeded(CBenchMainDocument* document)
{
    // Marks the document as saved and renames it after its file. The name is sent out twice: once
    // to those who follow the manager and once to those who follow the document.
    document->SetChanged(false);
    CBetterString name;
    if (ImageFileOf(document))
        name = MFileSpec(document->GetFile()->GetFileSpec()).GetFileNameNoExt();
    Str255 title;
    name.GetPStr(title);
    document->ChangeName(title);
    if (CWindow* window = document->GetWindow())
        window->SetTitle(title);
    BroadcastChange(kDocumentNamed, title);
    document->BroadcastChange(kDocumentNamed, title);
}

// ---- Opening several files ---------------------------------------------------------------------------------

namespace {

// The files of the list that a chooser returns, in its order.
std::vector<MFileSpec> FilesOf(const AEDescList& list)
{
    long count = 0;
    FailIfOSErr(AECountItems(&list, &count));
    std::vector<MFileSpec> files;
    // Descriptor lists count from 1. Each item is disposed of in its own turn, also when reading
    // its reference fails.
    for (long n = 1; n <= count; ++n) {
        AEKeyword keyword = 0;
        AEDesc item {};
        FailIfOSErr(AEGetNthDesc(&list, n, typeFSRef, &keyword, &item));
        ScopeGuard dispose([&item] { AEDisposeDesc(&item); });
        FSRef ref {};
        FailIfOSErr(AEGetDescData(&item, &ref, sizeof ref));
        files.emplace_back(ref);
    }
    return files;
}

} // namespace

void CFileFilterManager::DoOpenMultipleDialog()
{
    CQuorvexNavigation dialog;
    Str255 title;
    CBetterString("Open Multiple").GetPStr(title);
    dialog.SetWindowTitleForNextDialogFromPascalString(title);
    AppendOpenFormats(dialog);
    AEDescList list {};
    if (!dialog.PickMultipleFilesToOpen(&list))
        return;
    std::vector<MFileSpec> files;
    {
        // The inner block ends the descriptor list's life before any file is opened, and also if
        // FilesOf fails.
        ScopeGuard dispose([&list] { AEDisposeDesc(&list); });
        files = FilesOf(list);
    }
    if (files.empty())
        return;
    // A single choice is opened as a normal document with a file of its own, not as a group.
    if (files.size() == 1) {
        DoOpen(files.front());
        return;
    }
    int width = 0;
    int height = 0;
    bool measured = false;
    int sizes = GetBoundingSizes(files, &width, &height, &measured);
    // Fails only when no file could be measured or no size was found. Files that failed alone have
    // been logged by GetBoundingSizes, and the rest go on.
    if (!measured || sizes == 0)
        Failure(kErrOpenDocumentFailed, 0);
    if (sizes > 1 && !DoMultipleFilesMultipleSizes(int(files.size()), sizes, width, height))
        return;
    DoOpenMultiple(files, width, height);
}

// Finds bounds that hold every measurable file and a count of sizes. Each file adds its extra
// sizes, plus one if its bounds differ from those gathered so far. Two single-size files of 512 by
// 512 give 1 + 0 = 1; one of 512 by 512 and one of 1024 by 1024 give 1 + 1 = 2, with bounds of
// 1024 by 1024.
int CFileFilterManager::GetBoundingSizes(const std::vector<MFileSpec>& files, int* width, int* height, bool* measured)
{
    *width = 0;
    *height = 0;
    *measured = false;
    int count = 0;
    for (const MFileSpec& spec : files) {
        int fileWidth = 0;
        int fileHeight = 0;
        int fileSizes = 0;
        try {
            GetBoundingSize(spec, &fileWidth, &fileHeight, &fileSizes);
        } catch (const CException&) {
            ReportFailure(MFileSpec(spec).GetFileNameNoExt());
            continue;
        }
        *measured = true;
        count += fileSizes - 1;
        if (fileWidth != *width || fileHeight != *height)
            count += 1;
        *width = std::max(*width, fileWidth);
        *height = std::max(*height, fileHeight);
    }
    return count;
}

bool CFileFilterManager::GetBoundingSize(const MFileSpec& spec, int* width, int* height, int* sizes)
{
    CSFOpenSingleFileInfo info;
    info.spec = spec;
    info.type = info.spec.GetType();
    CImageDataFile* file = OpenInputFile(&info, false);
    // The file is opened just to be measured and is destroyed on return; DoOpenMultiple opens it
    // again to read it.
    ScopeGuard discard([file] { Discard(file); });
    *sizes = file->GetSizes(width, height);
    return true;
}

// Reads the files one after another into one new document of the common bounds. A file that fails
// is remembered and the others still go on; a cancel ends the loop but keeps the layers read so
// far. The document is shown in either case, and the failure is raised after that.
void CFileFilterManager::DoOpenMultiple(const std::vector<MFileSpec>& files, int width, int height)
{
    CBenchMainDocument* document = NewDoc(width, height, CBetterString("Multiple Files"));
    CStagedProcess progress;
    progress.AddStages(2);
    progress.SetStageRange(1, 0, 100);
    long count = long(files.size());
    bool failed = false;
    {
        CProgress dialog(kProgressMaximum, kFileStrings, kOpeningFilesTitle, kProgressFlags, kProgressDelay);
        dialog.SetStageProcess(&progress);
        try {
            for (long position = 1; position <= count; ++position) {
                const MFileSpec& spec = files[size_t(position - 1)];
                // The call stands to the left of the || on purpose: the other way round, one
                // failure would keep all later files from being opened.
                failed = !OpenOneOfGroup(spec, document, progress, dialog, position, count) || failed;
            }
        } catch (const CException& e) {
            if (e.error != userCanceledErr)
                throw;
        }
        dialog.Complete();
        progress.SetStageProgress(2, 100, false);
    }
    // Numbering goes on from the number of layers really there: with 3 layers the next one gets 4.
    if (CLayerManager* layers = document->GetLayerManager())
        layers->SetNextLayerID(layers->CountLayers() + 1);
    NewDocCreated(document, nullptr);
    if (failed)
        Failure(kErrOpenDocumentFailed, 0);
}

bool CFileFilterManager::OpenOneOfGroup(const MFileSpec& spec, CBenchMainDocument* document, CStagedProcess& progress,
    CProgress& dialog, long position, long count)
{
    CImageDataFile* file = nullptr;
    // A document made from several files has no file: each is dropped once its layers are in.
    ScopeGuard finish([&] {
        // The file's progress object goes with the file, so the staged progress must let go of it
        // first. The lambda captures file by reference and so sees the one opened later. If the
        // document took it, DropFile destroys it; if not, Discard does.
        progress.SetSubStage(2, nullptr);
        if (document->GetFile() != file)
            Discard(file);
        DropFile(document);
    });
    try {
        CSFOpenSingleFileInfo info;
        info.spec = spec;
        info.type = info.spec.GetType();
        file = OpenInputFile(&info, false);
        progress.SetSubStage(2, file->GetProgress());
        // Stage 1 stands for the files done and stage 2 for the present one. With 3 files the
        // second has stage 1 from 0 to 33 and stage 2 from 33 to 66; the third ends at 100, so
        // integer division leaves no gap.
        progress.SetStageRange(1, 0, 100 * (position - 1) / count);
        progress.SetStageRange(2, 100 * (position - 1) / count, 100 * position / count);
        progress.SetStageProgress(1, 100, false);
        file->GetProgress()->ResetAllStages();
        dialog.SetMessage(ProgressMessage(kOpeningLead, *file));
        // Layers that would read their pixels later are read now, before their file goes.
        if (DoOpen(file, true, document))
            ForceLoad(document);
    } catch (const CException& e) {
        // A cancel must reach the loop in DoOpenMultiple to stop it. Any other failure counts for
        // this file alone.
        if (e.error == userCanceledErr)
            throw;
        return false;
    }
    return true;
}

// ---- Saving the layers as several files ---------------------------------------------------------------------

namespace {

enum : short { kExistingFilesDialog = 406, kRepeatedNamesDialog = 407, kNamingStrings = 180, kNoNamePart = 1 };

// The format saved with last: the name of its file type, as stored.
CBetterString LastMultipleFormat()
{
    Handle record = GetPrefResource(CSFSaveMultipleFileInfo::kPrefsType, CSFSaveMultipleFileInfo::kLastTypeID, 0);
    if (!record)
        return CBetterString("Quorvex LIff");
    // The record is a handle of our own, so it is disposed of after its bytes have been made into
    // a string.
    ScopeGuard dispose([record] { DisposeHandle(record); });
    CBetterString name;
    name.SetFromHandle(record, GetHandleSize(record));
    return name;
}

// Asks whether to go on in one of the save-several-files questions; true for OK.
bool AskToGoOn(short dialogID)
{
    CQuorvexDLOGDirector dialog(dialogID, gApplication, nullptr, nullptr);
    return dialog.DoModalDialog(kOKCommand) == kOKCommand;
}

} // namespace

CFileFilter* CFileFilterManager::SelectedSaveFilter() const
{
    // Unlike WriteNewFile, which falls back to LIFF, this fails without a selected type.
    if (!mSelectedType || !mSelectedType->GetFilter())
        Failure(kErrNoFilterCanSave, 0);
    return mSelectedType->GetFilter();
}

bool CFileFilterManager::DoSaveAsMultipleDialog(CBenchMainDocument* document)
{
    CSFSaveMultipleFileInfo& settings = mSaveMultipleInfo;
    // The settings are changed before the dialog, because the Naming Options button reads them
    // while it runs. This copy brings them back if the dialog is cancelled.
    CSFSaveMultipleFileInfo kept = settings;
    CBetterString preselected = LastMultipleFormat();
    unsigned long type = 0;
    settings.document = document;
    document->GetFileType(&type);
    settings.baseName = document->GetName();

    CFFManagerNavigation dialog(this, true);
    dialog.ClearFileTypeList();
    Str255 name;
    document->GetName().GetPStr(name);
    dialog.SetDefaultFilenameForNextDialogFromPascalString(name);
    unsigned long flags = 0;
    dialog.GetOptionsFlagsForNextDialog(&flags);
    dialog.SetOptionFlagsForNextDialog(flags | kNavDontConfirmReplacement);
    std::vector<CFileFilter*> filters = SaveFilters(document);
    NavMenuItemSpec chosen {};
    for (size_t n = 0; n < filters.size(); ++n) {
        CBetterString format = filters[n]->GetFileType()->GetName();
        format.GetPStr(name);
        dialog.AppendFormatType(name);
        // The type was remembered by name, so it is found by name again. If none matches, menuType
        // stays 0 and the first format is chosen.
        if (format == preselected)
            chosen.menuType = OSType(n);
    }
    dialog.DoNavCustomPopUpSelection(&chosen, nullptr);

    MFileSpec spec;
    if (!dialog.PickSingleFileForSave(spec, type)) {
        settings = kept;
        return false;
    }
    CSFSaveAsMultipleFileNames naming(document, CSFSaveAsMultipleFileNames::kNamingDialogID);
    if (!naming.CheckNamingValid()) {
        StdAlert(kNamingStrings, kNoNamePart);
        return false;
    }
    size_t index = size_t(dialog.GetChosenFormatIndex());
    QX_ASSERT(index < filters.size());
    mSelectedType = filters[index]->GetFileType();
    settings.spec = spec;
    settings.type = type;
    // The name typed in the dialog replaces the document's name as the base for the file names.
    settings.baseName = spec.GetFileName();
    return true;
}

void CFileFilterManager::DoNamingOptions()
{
    CSFSaveMultipleFileInfo& settings = mSaveMultipleInfo;
    // The dialog belongs to the document when there is one, else to the application.
    CDirectorOwner* owner = settings.document ? static_cast<CDirectorOwner*>(settings.document) : gApplication;
    CSFSaveAsMultipleFileNames naming(owner, CSFSaveAsMultipleFileNames::kNamingDialogID);
    naming.SetInfo(settings);
    // On cancel neither the settings nor the preferences are touched. On OK both take the new
    // values, so the choice also holds for later runs.
    if (naming.DoChangeableModalDialog(kOKCommand, false) != kOKCommand)
        return;
    naming.GetInfo(settings);
    settings.SaveToPrefs();
}

// Fills the table with one name for each layer, at the same position as the layer. Returns whether
// all names differ; repeated ones are still added, so the caller may choose to go on.
bool CFileFilterManager::GenerateMultipleFileNames(
    CStringTable& names, CPtrArray<CLayer>* layers, CSFSaveMultipleFileInfo& settings)
{
    names.DisposeItems();
    CFileFilter* filter = SelectedSaveFilter();
    std::vector<CBetterString> extensions = filter->GetFileExtensions();
    QX_ASSERT(extensions.size() > 0);
    const CBetterString& extension = extensions.front();
    bool distinct = true;
    for (long position = 1; position <= layers->GetNumItems(); ++position) {
        CBetterString name = settings.GenerateName(int(position), layers->NthItem(position));
        MFileSpec spec(settings.spec);
        spec.SetFileName(name);
        CBetterString current = spec.GetExtension();
        if (current.length() == 0) {
            spec.SetExtension(extension);
        } else if (!filter->DoesSupportExtension(current)) {
            // The name keeps its own extension as part of it: "cells.tif" becomes "cells.tif.liff".
            std::string whole(name.View());
            // Room is kept for the dot and the extension: with "liff" the name may use the limit
            // less 5 characters. A longer name is cut at its end, so the extension survives whole,
            // and max keeps the result from going below 0.
            long room = std::max(0L, MFileSpec::GetMaxFileNameSize() - extension.length() - 1);
            if (long(whole.size()) > room)
                whole.resize(size_t(room));
            whole += '.';
            whole += extension.View();
            spec.SetFileName(CBetterString(whole.c_str()));
        }
        CBetterString final = spec.GetFileName();
        // Compares with the names already in the table, before this one is added. Once a repeat is
        // found, no more comparing is done.
        for (long n = 1; distinct && n <= names.GetNumItems(); ++n)
            distinct = !(*names.NthItem(n) == final);
        names.Add(new CBetterString(final));
    }
    return distinct;
}

bool CFileFilterManager::CheckMultipleFileNames(CStringTable& names)
{
    for (long n = 1; n <= names.GetNumItems(); ++n) {
        MFileSpec spec(mSaveMultipleInfo.spec);
        // Each name is tried in the folder of the chosen file. True means none of them exists yet,
        // so nothing would be replaced.
        spec.SetFileName(*names.NthItem(n));
        if (spec.DoesExist())
            return false;
    }
    return true;
}

void CFileFilterManager::SaveMultipleLayers(
    CPtrArray<CLayer>* layers, CImageDataFile* file, CBenchMainDocument* document)
{
    // The function takes ownership of the file at once, so it is destroyed on success and on
    // failure.
    std::unique_ptr<CImageDataFile> writer(file);
    CLayerManager* manager = document->GetLayerManager();
    CLayer* first = layers->GetNumItems() > 0 ? layers->NthItem(1) : nullptr;
    try {
        writer->SetImageCount(int(layers->GetNumItems()));
        writer->StartWrite(manager);
        writer->ImagesWrite(layers);
        // No layer manager: the document's own resources belong to its own file.
        writer->EndWrite(nullptr);
        writer->OpenResources(true);
        // The icon and preview are made while the resources are open, and from the first layer of
        // the list, which is null for an empty one.
        writer->CreateIcon(manager, first);
        writer->CreatePreview(manager, first);
        writer->CloseResources();
        writer->CloseSafe();
        writer->Close();
    } catch (...) {
        try {
            // Closing the resources may fail in its turn. The inner catch keeps that failure here,
            // so the throw below passes on the original one.
            if (writer->ResourcesAreOpen())
                writer->CloseResources();
        } catch (const CException&) {
            // The failure that stopped the write is the one to report.
        }
        writer->CleanUpSafeSaveOnException();
        throw;
    }
}

// Writes each layer to a file of its own, taking its name from the same position of the table.
// Progress and stages may be null, for a run without a dialog. Files finished before a failure
// stay on disk, since nothing here takes them back.
void CFileFilterManager::WriteLayerFiles(CBenchMainDocument* document, CPtrArray<CLayer>& layers, CStringTable& names,
    CSFSaveMultipleFileInfo& settings, CProgress* progress, CStagedProcess* stages)
{
    CFileFilter* filter = SelectedSaveFilter();
    const long count = layers.GetNumItems();
    for (long position = 1; position <= count; ++position) {
        CPtrArray<CLayer> one(3);
        // A writer takes a list, so each layer goes in alone; the list borrows it and does not own
        // it.
        one.Add(layers.NthItem(position));
        settings.spec.SetFileName(*names.NthItem(position));
        if (progress) {
            CBetterString message = Piece(kFileStrings, kSavingLead);
            message += "\"";
            message += *names.NthItem(position);
            message += "\"...";
            progress->SetMessage(message);
        }
        CImageDataFile* writer = filter->MakeOutputFile(&settings);
        if (!writer)
            Failure(kErrNoFilterCanSave, 0);
        SaveMultipleLayers(&one, writer, document);
        // After 1 of 4 files the stage stands at 25, after the last at 100.
        if (stages)
            stages->SetStageProgress(1, 100 * position / count, false);
    }
}

// The version with questions and a progress dialog. Repeated names are asked about first, then
// files that already exist; declining either ends the save before anything is written.
void CFileFilterManager::DoSaveAsMultiple(CBenchMainDocument* document)
{
    CSFSaveMultipleFileInfo& settings = mSaveMultipleInfo;
    std::unique_ptr<CPtrArray<CLayer>> layers(ImagesList(document->GetLayerManager(), settings.selectedLayersOnly));
    CStringTable names;
    if (!GenerateMultipleFileNames(names, layers.get(), settings) && !AskToGoOn(kRepeatedNamesDialog))
        return;
    if (!CheckMultipleFileNames(names) && !AskToGoOn(kExistingFilesDialog))
        return;
    CStagedProcess stages;
    stages.AddStages(1);
    stages.SetStageRange(1, 0, 100);
    {
        CProgress progress(kProgressMaximum, kFileStrings, kSavingFilesTitle, kProgressFlags, kProgressDelay);
        progress.SetStageProcess(&stages);
        try {
            WriteLayerFiles(document, *layers, names, settings, &progress, &stages);
            progress.Complete();
        } catch (const CException& e) {
            // Cancelling stops the writing quietly, and the format is remembered all the same.
            // Other failures go on to the caller and leave the remembered format as it was.
            if (e.error != userCanceledErr)
                throw;
        }
    }
    CBetterString type = SelectedSaveFilter()->GetFileType()->GetName();
    Handle record = nullptr;
    // Stores the format's name without a length byte or end mark; LastMultipleFormat takes the
    // length from the handle's size.
    FailIfOSErr(PtrToHand(type.View().data(), &record, type.length()));
    ScopeGuard dispose([record] { DisposeHandle(record); });
    UpdateOrAddPrefResource(CSFSaveMultipleFileInfo::kPrefsType, CSFSaveMultipleFileInfo::kLastTypeID, record, 0);
}

void CFileFilterManager::DoSaveAsMultiple(CBenchMainDocument* document, CSFSaveMultipleFileInfo& settings)
{
    std::unique_ptr<CPtrArray<CLayer>> layers(ImagesList(document->GetLayerManager(), settings.selectedLayersOnly));
    CStringTable names;
    // The version without questions: repeated names and existing files are not asked about, so the
    // result of the name check is not used.
    GenerateMultipleFileNames(names, layers.get(), settings);
    WriteLayerFiles(document, *layers, names, settings, nullptr, nullptr);
}
