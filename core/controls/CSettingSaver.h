#pragma once

// The named settings sets of one module, kept as preference records of the module's signature in the user
// preference file: record 128 is the directory (a big-endian count, then per set a 32-byte length-prefixed name
// of at most 31 characters and the 16-bit id of the set's record, 129 or more); each set is the record of its id,
// whose contents belong to the module. Positions are 0-based indexes into the directory.

#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Menus.h"

#include <vector>

class CStringTable;

class CSettingSaver {
public:
    enum : short { kDirectoryID = 128, kFirstSetID = 129 };
    enum : UInt8 { kLongestName = 31 };

    struct Entry {
        Str31 name;
        SInt16 id;
    };

    // Loads and checks the directory; none is an empty one.
    explicit CSettingSaver(OSType signature);
    // Writes the directory.
    virtual ~CSettingSaver();
    CSettingSaver(const CSettingSaver&) = delete;
    CSettingSaver& operator=(const CSettingSaver&) = delete;

    // Writes the directory and reads it back; when it cannot be written the directory stays as it is in memory.
    virtual void CommitDir();
    // Null for a position out of range.
    virtual Entry* AddressOfPos(long position);
    virtual Entry& operator[](long position);
    virtual void SetSignature(OSType signature);
    virtual OSType GetSignature() const { return signature; }
    virtual long CountEntries() const { return long(directory.size()); }
    // The first entry of exactly that name (case matters), or -1.
    virtual long Find(ConstStr255Param name) const;
    // The first entry whose name begins with the prefix (case matters), or -1.
    virtual long FindPartial(ConstStr255Param prefix) const;
    // Appends an entry with the lowest free id and answers its position; the directory is not written. A longer
    // name is cut to 31 characters.
    virtual long AddNameOfPos(ConstStr255Param name);
    // Later entries move up; the set's record stays in the file and its id becomes free.
    virtual void DeletePos(long position);
    virtual Boolean GetNameOfPos(long position, Str255 name) const;
    virtual Boolean SetNameOfPos(long position, ConstStr255Param name, Boolean commit);
    // Stores the handle as the set's record; it then belongs to the preference manager. False, the handle still
    // the caller's, for a bad position or when the record cannot be written.
    virtual Boolean WriteData(long position, Handle data);
    // The set's record, which the caller disposes of; false when it is missing or for a bad position.
    virtual Boolean ReadData(long position, Handle* data);
    virtual Boolean CopyData(long from, long to);

    // Appends every name.
    void ReadOutNames(CStringTable* names) const;
    // The menu's items become the names; nothing for a null menu.
    void FillMenuWithDirectory(MenuRef menu) const;
    // The same for a dialog's pop-up item, whose maximum becomes the count; an item without a menu fails -108.
    void FillPopupWithDirectory(DialogRef dialog, short item) const;

    short FindFreeIndex() const;
    Boolean IndexUsed(short id) const;
    static Boolean CheckOneDir(const Entry& entry);
    // Whether the directory read passed the check.
    Boolean IsValid() const { return valid; }

private:
    bool HoldsPos(long position) const;
    void LoadDirectory();
    static void SetName(Entry& entry, ConstStr255Param name);

    OSType signature;
    std::vector<Entry> directory;
    Boolean valid;
};
