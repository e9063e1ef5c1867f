#pragma once

// The one registry of file filters, reached through gFileFilterManager: the filters in registration order
// (also the order in which they are asked to open a file), the names of file types, and the file layer's
// reports to the session log.

#include "files/CFileFilterList.h"
#include "foundation/CCollaborator.h"

class CFileType;

class CFileFilterManager : public CCollaborator {
public:
    CFileFilterManager();
    ~CFileFilterManager() override;
    CFileFilterManager(const CFileFilterManager&) = delete;
    CFileFilterManager& operator=(const CFileFilterManager&) = delete;

    // Appends the filter (nothing is checked) and makes this its manager.
    virtual void RegisterFilter(CFileFilter* filter);
    virtual CPtrArray<CFileType>* GetFileTypesList();
    // The name of the first registered file type that claims the OSType; empty when none does.
    virtual CBetterString GetNameOfType(unsigned long type);
    virtual void ReportError(short code) const;
    // Logs the error for the named file.
    virtual void ReportError(short code, const CBetterString& name) const;

    CFileFilterList& GetFilters() { return mFilters; }

private:
    CFileFilterList mFilters;
    CPtrArray<CFileType> mTypes;
};

extern CFileFilterManager* gFileFilterManager;
