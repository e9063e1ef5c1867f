#pragma once

#include "foundation/CFolderScanner.h"
#include "foundation/CPtrArray.h"

class CArray;

// Collects the files of a folder tree whose Finder type is one of a set; with no type set, every file. The
// collected FSSpec records belong to whoever owns the list.
class CSimpleFolderScanner : public CFolderScanner {
public:
    explicit CSimpleFolderScanner(FSSpec* spec);
    ~CSimpleFolderScanner() override;

    virtual void SetSpecList(CPtrArray<FSSpec>* aList);
    virtual CPtrArray<FSSpec>* GetSpecList();
    // A type added twice is stored twice.
    virtual void AddType(unsigned long fileType);
    // Removes the first occurrence; removing the last type accepts every file again.
    virtual void RemoveType(unsigned long fileType);
    // Scans into aList, or into a new list that the caller then owns when aList is null; answers the list.
    virtual CPtrArray<FSSpec>* ScanFolder(CPtrArray<FSSpec>* aList);
    virtual Boolean CanAcceptFile(unsigned long fileType);

    using CFolderScanner::ScanFolder;
    void Process1File(FSSpec* file, unsigned long fileType) override;

protected:
    CPtrArray<FSSpec>* list;
    CArray* types;
};
