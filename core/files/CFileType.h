#pragma once

// One format's files: the name shown for them, the OSTypes and the name extensions that mark them, and the
// filter that owns the type.

#include "foundation/CBetterString.h"
#include "foundation/CStringTable.h"
#include "toolbox/storage/MacMemory.h"

class CFileFilter;

class CFileType {
public:
    CFileType(CBetterString name, unsigned long* types, int count);
    virtual ~CFileType();
    CFileType(const CFileType&) = delete;
    CFileType& operator=(const CFileType&) = delete;

    virtual void SetName(const CBetterString& name);
    virtual const CBetterString& GetName() const;
    // Whether a file of this name (length-prefixed; may be empty) and OSType belongs to the type.
    virtual bool Discriminate(unsigned char* name, unsigned long type) const;
    virtual void SetFilter(CFileFilter* filter);
    virtual CFileFilter* GetFilter();
    virtual bool CanDiscriminate();
    // Appends the extension unless an equal one (case-sensitive) is listed.
    virtual void AddExtension(CBetterString extension);
    // Appends the OSType unless it is listed.
    virtual void AddOSType(unsigned long type);
    virtual int CountEntries();
    virtual int CountTypes();

    // Tells the platform that each of the extensions stands for the first OSType, so that files without a type
    // of their own are known by their names; an extension mapped before keeps its type.
    void MapExtensionsToType() const;

private:
    bool HasOSType(unsigned long type) const;
    bool HasExtension(const CBetterString& extension) const;

    Handle mOSTypes;
    long mOSTypeCount;
    CBetterString mName;
    CStringTable mExtensions;
    CFileFilter* mFilter;
};
