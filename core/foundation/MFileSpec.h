#pragma once

// The file spec of the whole system: a file or folder that may or may not exist yet.
//
// A file spec is held in one of four forms: empty; an alias record not yet resolved; the FSRef of the item;
// or the FSRef of its parent folder plus its name (an item about to be created). It converts lazily between
// them and caches what it learns about the item. File Manager errors are raised as `LException`s unless a
// function says otherwise.

#include "foundation/CBetterString.h"
#include "toolbox/storage/Aliases.h"
#include "toolbox/storage/Files.h"

#include <string>
#include <vector>

class MFileSpec {
public:
    enum TForm : SInt32 { kEmptyForm = 0, kAliasForm = 1, kReferenceForm = 2, kParentAndNameForm = 3 };

    MFileSpec();
    explicit MFileSpec(const FSRef& ref);
    explicit MFileSpec(const FSSpec& spec);
    explicit MFileSpec(AliasHandle alias);
    // The item of that name inside a folder; it need not exist.
    MFileSpec(const MFileSpec& folder, const CBetterString& name);
    MFileSpec(const MFileSpec& other);
    MFileSpec& operator=(const MFileSpec& other);
    ~MFileSpec();

    // Resolution. The first flag allows user interaction; the second changes nothing.
    const FSRef& GetUnresolved(bool allowInteraction, bool unused = false);
    const FSRef& GetResolved(bool allowInteraction, bool unused = false);
    FSRef GetUnresolvedFSRef(bool allowInteraction) { return GetUnresolved(allowInteraction, false); }
    FSRef GetResolvedFSRef(bool allowInteraction) { return GetResolved(allowInteraction, false); }
    FSSpec GetUnresolvedFSSpec(bool allowInteraction);
    FSSpec GetResolvedFSSpec(bool allowInteraction);

    // Queries. The cache-filling ones never raise on File Manager errors.
    bool DoesExist(bool allowInteraction = false, bool unused = false);
    bool IsAlias();
    bool IsDirectory();
    OSErr UpdateDirectory();
    bool IsVolume();
    CBetterString GetFileName();
    CBetterString GetExtension();
    CBetterString GetFileNameNoExt();
    MFileSpec GetParent();
    // The POSIX path (UTF-8) of the existing item.
    std::string GetPathName();
    // The path the spec names, also when no item is there yet (in its folder, which must exist).
    std::string GetIntendedPathName();
    // The content-modification date in microseconds.
    SInt64 GetLastModified();
    void GetCreatorType(unsigned long& creator, unsigned long& type);
    unsigned long GetCreator();
    unsigned long GetType();
    CBetterString GetVolumeName() const;
    CBetterString GetParentName() const;
    static long GetMaxFileNameSize();
    TForm GetForm() const { return TForm(mForm); }

    friend bool operator==(const MFileSpec& a, const MFileSpec& b);
    friend bool operator!=(const MFileSpec& a, const MFileSpec& b) { return !(a == b); }
    friend bool operator<(const MFileSpec& a, const MFileSpec& b);

    // Changes to the file spec or the disk.
    void SetFileName(const CBetterString& name);
    void SetExtension(const CBetterString& extension);
    void ChangeCreatorType(unsigned long creator, unsigned long type);
    // Replaces a file of that name with an empty one; an existing folder is never removed (fails -48).
    void CreateFile();
    // Creates a new empty file; an item of that name already there fails (-48) and is left alone.
    void CreateNewFile();
    void CreateFolder();
    // Replaces the file as a whole, or creates it, with bytes of a type and creator; the old file stays whole
    // until the new one is. An existing folder is never replaced (fails -48).
    void ReplaceFile(const void* bytes, size_t count, unsigned long creator, unsigned long type);
    void Delete(bool failIfMissing);
    // Renaming onto the name of another existing item fails (-48) and leaves both as they were.
    void Rename(const CBetterString& newName);
    std::vector<MFileSpec> GetFolderContents();
    void MakeAliasInformation();
    void RemoveAliasInformation();
    void UpdateVolumeType();
    void PostCreateObject(const FSRef& ref);
    void PreDeleteObject();

    // While above 0 no resolution may interact with the user; while non-zero alias records are not resolved.
    static SInt32 sInteractionLock;
    static SInt32 sResolveAliasLock;

private:
    static unsigned long MountFlags(bool allowInteraction);
    static std::u16string UnicodeName(const CBetterString& name);
    static CBetterString AliasText(AliasHandle alias, AliasInfoType which);
    const FSRef& ExistingItem();
    void FailIfFolder();
    FSSpec FSSpecOf(bool resolved, bool allowInteraction);
    void ForgetItem();

    FSRef mRef;
    SInt32 mAliasFile;
    SInt32 mVolumeKind;
    SInt32 mDirectory;
    SInt32 mForm;
    CBetterString mName;
    AliasHandle mAlias;
};
