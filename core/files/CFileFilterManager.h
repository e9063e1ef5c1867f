#pragma once

// The one registry of file filters, reached through gFileFilterManager, and the engine behind every command that
// turns files into image documents and back: the filters in registration order (also the order in which they are
// asked to open a file), the Open and Save dialogs, opening a file into a new or a given document, the question
// how images of different sizes are placed, saving into the document's own file by a safe save or into a new
// file, the file name's extension and the replace question, saving the layers as several files, and the file
// layer's reports to the session log.
//
// A document's data file is made by OpenInputFile, attached (the document's file, open for reading), read, and
// kept open while its filter can defer; a save writes a new file (or the same file by a safe save) while the old
// one stays attached, and attaches the written file only once it is complete.

#include "documents/CDocumentFiler.h"
#include "files/CFileFilterList.h"
#include "files/CImageDataFile.h"
#include "files/CSFFileInfo.h"
#include "files/CSFSaveMultipleFileInfo.h"
#include "foundation/CBetterString.h"
#include "foundation/CCollaborator.h"
#include "foundation/MFileSpec.h"

#include <memory>
#include <vector>

class CBenchMainDocument;
class CBetterDocument;
class CFileType;
class CImageDataFile;
class CLayer;
class CLayerManager;
class CNavigation;
class CProgress;
class CStagedProcess;
class CStringTable;

enum : long {
    kErrOpenDocumentFailed = 1006,
    kErrAttachFileFailed = 1007,
    kErrNoFilterCanOpen = 1008,
    kErrNoFilterCanSave = 1009
};

class CFileFilterManager : public CCollaborator, public CDocumentFiler {
public:
    // Registers the built-in filters: LIFF (the selected type and the save fallback), then the writers for
    // program versions 4 and 3.
    CFileFilterManager();
    ~CFileFilterManager() override;
    CFileFilterManager(const CFileFilterManager&) = delete;
    CFileFilterManager& operator=(const CFileFilterManager&) = delete;

    // Appends the filter (nothing is checked) and makes this its manager.
    virtual void RegisterFilter(CFileFilter* filter);
    // The Open dialog; true with the chosen file in spec.
    virtual bool DoOpenDialog(MFileSpec& spec);
    // Opens the file into a new document; 1008 when no filter opens it. False when the size question was
    // cancelled.
    virtual bool DoOpen(const MFileSpec& spec);
    // Attaches the data file to the document and reads its images (newDocument: made for this file).
    virtual bool DoOpen(CImageDataFile* file, CBenchMainDocument* document, unsigned char newDocument);
    // The drop form: the file's images become new layers of the document dropped on.
    void DoOpen(const MFileSpec& spec, unsigned long type, int count, int position, unsigned char inBackground,
        CBenchMainDocument* document) override;
    // The Save dialog for an image document (may be null): true with the chosen file in spec and the selected
    // type set to the chosen format's.
    bool DoSaveDialog(MFileSpec& spec, CBenchMainDocument* document) override;
    // The Save dialog for any document; the selected type is left as it was.
    bool DoSaveDialog(MFileSpec& spec, CBetterDocument* document) override;
    // The Save dialog for several files: true when the user chose a folder, a base name and a format and the
    // stored naming rules are valid; the multiple-save settings and the selected type then hold the choice.
    bool DoSaveAsMultipleDialog(CBenchMainDocument* document) override;
    // Runs the options dialog of the save filter that the dialog's popup shows.
    virtual void DoSaveOptionsForCurrentFilter(CNavigation* dialog);
    // The naming dialog of saving several files; OK keeps its rules in the settings and the preferences.
    virtual void DoNamingOptions();
    bool DoSave(CBenchMainDocument* document, const MFileSpec& spec) override;
    // Save As with the selected type. Into a format that cannot hold the document (an export), a file other than
    // the document's own is written and the document keeps its file, its name and whether it changed, so that its
    // Save still writes it and closing it still asks about its changes.
    bool DoSaveAs(CBenchMainDocument* document, const MFileSpec& spec) override;
    // Writes each layer to a file of its own with the selected type, named by the multiple-save settings,
    // after asking about repeated names and existing files. A failure stops at that file and passes on: the
    // files written before it stay, complete.
    void DoSaveAsMultiple(CBenchMainDocument* document) override;
    // The same with the given settings, asking nothing and showing no progress.
    virtual void DoSaveAsMultiple(CBenchMainDocument* document, CSFSaveMultipleFileInfo& settings);
    virtual void BuildSaveTypesList(bool imageDocumentsOnly);
    virtual void BuildLoadTypesList();
    virtual CPtrArray<CFileType>* GetFileTypesList();
    // The selected type (null: the LIFF filter's).
    virtual CFileType* SelectAFileType(CFileType* type);
    // The name of the first registered file type that claims the OSType; empty when none does.
    virtual CBetterString GetNameOfType(unsigned long type);
    bool CanWeSaveThisType(unsigned long type) override;
    bool GetTypeOfFile(CFile* file, unsigned long* type) override;
    // Opens the document's own file through the filter that reads it and reads it into the document again.
    void ReadDocumentFile(CBenchMainDocument* document) override;
    void DescribeFileType(unsigned long type, unsigned char* description) override;
    virtual void ReportError(short code) const;
    // Logs the error for the named file.
    virtual void ReportError(short code, const CBetterString& name) const;
    // Logs the last failure for the named file.
    virtual void ReportFailure(const CBetterString& name) const;
    // Settles the size option and reads the data file into the document (null: a new one). group: the file is
    // one of several added to one document. False when the size question was cancelled.
    virtual bool DoOpen(CImageDataFile* file, unsigned char group, CBenchMainDocument* document);
    // Decides the preset size option for a group of files; false when the question was cancelled.
    virtual bool DoMultipleFilesMultipleSizes(int files, int sizes, int width, int height);
    virtual bool SaveFirstTime(CBenchMainDocument* document, const MFileSpec& spec);
    virtual bool SaveSameFileSameFilter(CBenchMainDocument* document);
    // After a save into the document's own file failed: the file open for reading as before, indexed again when
    // the file as written had been indexed.
    static void ReopenAsBefore(CImageDataFile* file, bool indexAgain);
    virtual bool SaveSameFileDifferentFilter(CBenchMainDocument* document, const MFileSpec& spec);
    virtual bool SaveDifferentFileAnyFilter(CBenchMainDocument* document, const MFileSpec& spec);
    // Writes the document's layers into a data file ready for writing.
    virtual bool DoSave(CBenchMainDocument* document, CImageDataFile* file);
    // Writes the listed layers into one file through the writer, which it destroys (on failure too, leaving no
    // half-written file).
    virtual void SaveMultipleLayers(CPtrArray<CLayer>* layers, CImageDataFile* file, CBenchMainDocument* document);
    // Shows a document that was just filled (the data file may be null).
    virtual void NewDocCreated(CBenchMainDocument* document, CImageDataFile* file);
    // True when no window on the desktop has this title (case and marks ignored).
    virtual bool TryWindowName(unsigned char* name);
    // The Open dialog for several files, then their open into one document (one file: the ordinary open).
    virtual void DoOpenMultipleDialog();
    // Reads the files into one new document "Multiple Files" of the bounding size; a file that fails is left out,
    // the document is shown with the others' layers, and then the open fails 1006.
    virtual void DoOpenMultiple(const std::vector<MFileSpec>& files, int width, int height);
    // The count of distinct sizes among the files, with their bounding size; measured tells whether any file could
    // be measured (those that fail are logged and left out).
    virtual int GetBoundingSizes(const std::vector<MFileSpec>& files, int* width, int* height, bool* measured);
    // Measures one file: its bounding size and its own count of distinct sizes. Failures pass on.
    virtual bool GetBoundingSize(const MFileSpec& spec, int* width, int* height, int* sizes);
    // One file name per layer, with the selected type's extension; true when no two are the same.
    virtual bool GenerateMultipleFileNames(
        CStringTable& names, CPtrArray<CLayer>* layers, CSFSaveMultipleFileInfo& settings);
    // True when no file of these names exists in the settings' folder.
    virtual bool CheckMultipleFileNames(CStringTable& names);

    // The data file of the filter that opens the file, its header read and valid; never null (1008).
    CImageDataFile* OpenInputFile(CSFOpenSingleFileInfo* info, unsigned char report);
    // Makes the data file the document's file, open for reading; 1007 when it cannot be.
    bool AttachFile(CBenchMainDocument* document, CImageDataFile* file);
    bool DetachFile(CBenchMainDocument* document);
    // Reads every deferred layer of the document now; false when it has no open file.
    bool ForceLoad(CBenchMainDocument* document);
    // A new hidden image document of that size, named (an empty name: the first free untitled name).
    CBenchMainDocument* NewDoc(int width, int height, CBetterString name);
    // The loadable, non-anonymous filters, counted from 0; null past the last.
    CFileFilter* GetNthOpenFilter(unsigned long n);
    // The save filters of the save-dialog document, counted from 0; null past the last.
    CFileFilter* GetNthSaveFilter(unsigned long n);
    // A new list of the layers to write (borrowed): all but those never saved, or only the selected ones.
    CPtrArray<CLayer>* ImagesList(CLayerManager* manager, unsigned char selectedOnly);
    // The filter's writer for the file; with a document, its old file is loaded and dropped first and the
    // writer is attached to it.
    CImageDataFile* CreateFile(CBenchMainDocument* document, CFileFilter* filter, const MFileSpec& spec);
    // The document is unchanged and takes its file's name.
    void SaveSucceeded(CBenchMainDocument* document);
    // The file to write for the filter: with its extension, after asking whether to replace an existing file
    // (Cancel fails -128). askForKept: ask also when the name keeps an extension the filter supports.
    MFileSpec CheckFileSpecForWrite(const MFileSpec& spec, CFileFilter& filter, bool askForKept) const;
    // The same for one extension (without the dot), compared exactly.
    MFileSpec CheckFileSpecForWrite(const MFileSpec& spec, CBetterString extension, bool askForKept) const;

    CFileFilterList& GetFilters() { return mFilters; }
    CFileType* GetSelectedType() const { return mSelectedType; }
    CFileFilter* GetLiffFilter() const { return mLiffFilter; }
    CSFSizeOption GetOpenSizeOption() const { return mOpenSizeOption; }
    CSFSizeOption GetPresetSizeOption() const { return mPresetSizeOption; }
    CSFSaveMultipleFileInfo& GetSaveMultipleInfo() { return mSaveMultipleInfo; }

protected:
    // The size question (dialog 405): false when cancelled, else the option chosen.
    virtual bool AskSize(bool severalFiles, const CBetterString& message, CSFSizeOption* option);

private:
    // Lists "All Readable Documents", then every filter that opens files.
    void AppendOpenFormats(CNavigation& dialog);
    // Adds one file of a group to the document as file position of count; false when it failed.
    bool OpenOneOfGroup(const MFileSpec& spec, CBenchMainDocument* document, CStagedProcess& progress,
        CProgress& dialog, long position, long count);
    // The type a file that cannot be written in place is written whole again in: its own format when that saves
    // the document; null when it does not (no other format's bytes go under the file's name).
    CFileType* TypeToRewrite(CImageDataFile* file, CBenchMainDocument* document) const;
    // Whether a Save must ask for a new name: the document's file can be written neither in place nor whole again
    // in its own format (a JPEG, which this program opens but does not write).
    bool NeedsANewName(CBenchMainDocument* document) const;
    // The Save dialog, then Save As to the name chosen; false when cancelled. Unattended, nobody can choose: the
    // save fails 1009, telling why.
    bool SaveUnderANewName(CBenchMainDocument* document);
    // Whether Save As to the file writes an export (see DoSaveAs).
    bool SavesAnExport(CImageDataFile* current, const MFileSpec& spec) const;
    // Writes the document into a new writer of the selected type (the LIFF filter's when there is none) for the
    // file, complete and closed; a failure leaves the file on disk as it was. toBeTheDocumentsFile: the document
    // takes the file once written, so the layers read from its old file only to be written may be let go.
    std::unique_ptr<CImageDataFile> WriteNewFile(
        CBenchMainDocument* document, const MFileSpec& spec, bool toBeTheDocumentsFile);
    // After the document took the file it was saved into: each layer that writing let go is read from where the
    // new file holds it, where the new file describes it as the old one did; any other layer still in the old
    // file (former, still open) is read from it now.
    void FollowWrittenLayers(
        CBenchMainDocument* document, const std::vector<CImageDataFile::WrittenLayer>& written, CImageDataFile* former);
    // The selected type's filter; 1009 when there is none.
    CFileFilter* SelectedSaveFilter() const;
    // Writes layer i of the list into the file of name i of the table; progress, when given, follows.
    void WriteLayerFiles(CBenchMainDocument* document, CPtrArray<CLayer>& layers, CStringTable& names,
        CSFSaveMultipleFileInfo& settings, CProgress* progress, CStagedProcess* stages);
    // Whether a file of the name exists and the user declined to replace it.
    void ConfirmReplace(MFileSpec& spec) const;
    bool IsSaveFilter(CFileFilter* filter, CBetterDocument* document);
    // The save filters of the document, in order.
    std::vector<CFileFilter*> SaveFilters(CBetterDocument* document);
    // Runs a Save dialog listing the filters; the chosen index, or -1 when cancelled.
    long RunSaveDialog(MFileSpec& spec, unsigned long type, const std::vector<CFileFilter*>& filters);

    CFileFilterList mFilters;
    CPtrArray<CFileType> mTypes;
    CFileType* mSelectedType;
    CSFSaveMultipleFileInfo mSaveMultipleInfo;
    CSFSizeOption mOpenSizeOption;
    CSFSizeOption mPresetSizeOption;
    CFileFilter* mLiffFilter;
    CBenchMainDocument* mSaveDialogDocument;
    // The document the last data file was read into (made or given), so that a failed open knows whether the
    // file became that document's.
    CBenchMainDocument* mLastReadDocument = nullptr;
};

extern CFileFilterManager* gFileFilterManager;
