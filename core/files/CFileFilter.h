#pragma once

// One image file format known to the system: what it can do, which files it opens, its name and extensions,
// and the reader or writer (an image data file) it makes for one file. The file-filter manager holds the
// registered filters and asks them in registration order.

#include "files/CFileType.h"
#include "toolbox/storage/Files.h"

#include <vector>

class CBetterDocument;
class CFileFilterManager;
class CImageDataFile;
struct CSFFileInfo;

class CFileFilter {
public:
    CFileFilter();
    // The manager's filter list destroys its filters through this base.
    virtual ~CFileFilter();
    CFileFilter(const CFileFilter&) = delete;
    CFileFilter& operator=(const CFileFilter&) = delete;

    // Appends the filter to the global manager's list.
    virtual void RegisterFileFilter();
    virtual CImageDataFile* MakeInputFile(CSFFileInfo* info) = 0;
    virtual CImageDataFile* MakeOutputFile(CSFFileInfo* info) = 0;
    virtual bool CanLoad();
    virtual bool CanSave();
    // Whether its data files can leave layers' pixels in the file until they are first needed.
    virtual bool CanDefer();
    virtual bool HasSaveOptions();
    // Whether it opens the file of this OSType and reference.
    virtual bool CanOpen(unsigned long type, const FSRef& ref) = 0;
    virtual bool CanWriteDocument(CBetterDocument* document);
    virtual bool CanWriteImageDocuments();
    virtual const CBetterString& GetName() const;
    virtual CFileType* GetFileType();
    // The OSType of the files it writes; the file type may be null.
    virtual OSType GetSavedFileType(CFileType* type) = 0;
    // Its extensions, without the dot and in lower case, the preferred one first.
    virtual std::vector<CBetterString> GetFileExtensions() const = 0;
    virtual bool Anonymous() const;
    // Runs the options dialog for the file being saved (or null); whether it was accepted.
    virtual bool DoSaveOptions(CImageDataFile* file);
    // Whether what it saves is an export: a rendering or a part of the document that it cannot give back as the
    // document, so that saving into it leaves the document as it was. By default, a filter that cannot open files.
    virtual bool IsExportFormat();

    // The file's name extension without the dot, in its own case; empty when it has none.
    static CBetterString GetFileExtensionFromRef(const FSRef& ref);
    // Whether the extension, in any case, is one of GetFileExtensions().
    bool DoesSupportExtension(const CBetterString& extension) const;

    void SetManager(CFileFilterManager* manager) { mManager = manager; }
    CFileFilterManager* GetManager() const { return mManager; }

protected:
    CFileFilterManager* mManager;
    CBetterString mName;
    CFileType mFileType;
};
