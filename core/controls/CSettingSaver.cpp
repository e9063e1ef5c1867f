/*
 * Keeps the directory of named sets in memory and turns it to and from its packed record, while
 * the data of the sets passes through as plain handles. The constructor loads the directory;
 * adding, deleting and renaming change the vector, and CommitDir writes it. A successful commit
 * loads the record again and so replaces the entries, which means a pointer from AddressOfPos must
 * not be kept across a commit, an addition or a deletion. A handle that is stored passes to the
 * preference manager; one that is refused still has to be disposed of.
 */
#include "controls/CSettingSaver.h"

#include "foundation/CStringTable.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Controls.h"

#include <algorithm>
#include <cstring>

namespace {

// Sizes in the stored record, which do not depend on sizeof(Entry): two sets take 2 + 2 × 34 = 70
// bytes.
enum : size_t { kCountBytes = 2, kNameBytes = 32, kEntryBytes = 34 };

// Compares prefix[0] characters once the name is known to have that many, so bytes past the name's
// end play no part. An empty prefix matches every name.
bool SameStart(ConstStr255Param name, ConstStr255Param prefix)
{
    return name[0] >= prefix[0] && std::memcmp(name + 1, prefix + 1, prefix[0]) == 0;
}

} // namespace

CSettingSaver::CSettingSaver(OSType aSignature)
    : signature(aSignature)
    , valid(true)
{
    LoadDirectory();
}

CSettingSaver::~CSettingSaver()
{
    // CommitDir throws when there is no memory for the record, and an exception must not leave a
    // destructor. The virtual call runs this class's version here, not a derived one's.
    try {
        CommitDir();
    } catch (...) {
        // A directory that cannot be written at the end keeps its last written form.
    }
}

void CSettingSaver::SetSignature(OSType aSignature)
{
    // The entries in memory stay, so the next commit writes them under the new signature.
    signature = aSignature;
}

void CSettingSaver::LoadDirectory()
{
    directory.clear();
    valid = true;
    Handle record = GetPrefResource(signature, kDirectoryID, kUserPrefLevel);
    if (!record)
        return;
    ScopeGuard dispose([record] { DisposeHandle(record); });
    size_t size = size_t(GetHandleSize(record));
    if (size < kCountBytes) {
        valid = false;
        return;
    }
    auto bytes = reinterpret_cast<const UInt8*>(*record);
    size_t count = toolbox::LoadBE16(bytes);
    // A count beyond the record's bytes keeps the entries that are there.
    size_t whole = (size - kCountBytes) / kEntryBytes;
    // A 70-byte record has room for (70 − 2) / 34 = 2 entries, so a count of 5 is cut to 2 and the
    // loop below stays inside the record.
    if (count > whole) {
        count = whole;
        valid = false;
    }
    for (size_t i = 0; i < count; ++i) {
        const UInt8* at = bytes + kCountBytes + i * kEntryBytes;
        Entry entry {};
        std::memcpy(entry.name, at, kNameBytes);
        entry.id = toolbox::LoadSignedBE16(at + kNameBytes);
        if (!CheckOneDir(entry))
            valid = false;
        // Cut after the check, so that an overlong length still marks the directory invalid. The
        // entry is kept, and later copies of length + 1 bytes fit its 32-byte name.
        entry.name[0] = std::min<UInt8>(entry.name[0], kLongestName);
        directory.push_back(entry);
    }
}

void CSettingSaver::CommitDir()
{
    // Cleared memory leaves zeros behind each name: a 5-character name fills 6 bytes and leaves 26
    // zero.
    Handle record = NewHandleClear(Size(kCountBytes + directory.size() * kEntryBytes));
    FailIfNull(record);
    auto bytes = reinterpret_cast<UInt8*>(*record);
    toolbox::StoreBE16(bytes, UInt16(directory.size()));
    for (size_t i = 0; i < directory.size(); ++i) {
        UInt8* at = bytes + kCountBytes + i * kEntryBytes;
        std::memcpy(at, directory[i].name, size_t(directory[i].name[0]) + 1);
        toolbox::StoreBE16(at + kNameBytes, UInt16(directory[i].id));
    }
    if (TryUpdateOrAddPrefResource(signature, kDirectoryID, record, kUserPrefLevel) != noErr) {
        DisposeHandle(record);
        return;
    }
    LoadDirectory();
}

bool CSettingSaver::HoldsPos(long position) const
{
    // The directory's own count: a store that lists entries of its own besides the directory hands on positions
    // already shifted past them.
    return position >= 0 && position < long(directory.size());
}

CSettingSaver::Entry* CSettingSaver::AddressOfPos(long position)
{
    if (!HoldsPos(position))
        return nullptr;
    return &directory[size_t(position)];
}

CSettingSaver::Entry& CSettingSaver::operator[](long position)
{
    Entry* entry = AddressOfPos(position);
    if (!entry)
        Failure(paramErr, 0);
    return *entry;
}

long CSettingSaver::Find(ConstStr255Param name) const
{
    for (size_t i = 0; i < directory.size(); ++i) {
        // Equal lengths turn the prefix test into a test of the whole name.
        if (directory[i].name[0] == name[0] && SameStart(directory[i].name, name))
            return long(i);
    }
    return -1;
}

long CSettingSaver::FindPartial(ConstStr255Param prefix) const
{
    for (size_t i = 0; i < directory.size(); ++i) {
        if (SameStart(directory[i].name, prefix))
            return long(i);
    }
    return -1;
}

void CSettingSaver::SetName(Entry& entry, ConstStr255Param name)
{
    UInt8 length = std::min<UInt8>(name[0], kLongestName);
    std::memset(entry.name, 0, sizeof entry.name);
    entry.name[0] = length;
    std::memcpy(entry.name + 1, name + 1, length);
}

long CSettingSaver::AddNameOfPos(ConstStr255Param name)
{
    Entry entry {};
    SetName(entry, name);
    // Chosen from the entries already listed, so the entry must be appended before another id is
    // sought, or two sets would share a record.
    entry.id = FindFreeIndex();
    directory.push_back(entry);
    return long(directory.size()) - 1;
}

void CSettingSaver::DeletePos(long position)
{
    if (!HoldsPos(position))
        return;
    directory.erase(directory.begin() + position);
}

Boolean CSettingSaver::GetNameOfPos(long position, Str255 name) const
{
    name[0] = 0;
    if (!HoldsPos(position))
        return false;
    const Entry& entry = directory[size_t(position)];
    std::memcpy(name, entry.name, size_t(entry.name[0]) + 1);
    return true;
}

Boolean CSettingSaver::SetNameOfPos(long position, ConstStr255Param name, Boolean commit)
{
    Entry* entry = AddressOfPos(position);
    if (!entry)
        return false;
    SetName(*entry, name);
    if (commit)
        CommitDir();
    return true;
}

Boolean CSettingSaver::WriteData(long position, Handle data)
{
    Entry* entry = AddressOfPos(position);
    if (!entry)
        return false;
    return TryUpdateOrAddPrefResource(signature, entry->id, data, kUserPrefLevel) == noErr;
}

Boolean CSettingSaver::ReadData(long position, Handle* data)
{
    *data = nullptr;
    Entry* entry = AddressOfPos(position);
    if (!entry)
        return false;
    *data = GetPrefResource(signature, entry->id, kUserPrefLevel);
    return *data != nullptr;
}

Boolean CSettingSaver::CopyData(long from, long to)
{
    Handle data = nullptr;
    // The target is checked before anything is read, so a bad position leaves no handle to dispose
    // of.
    if (!AddressOfPos(to) || !ReadData(from, &data))
        return false;
    if (WriteData(to, data))
        return true;
    DisposeHandle(data);
    return false;
}

void CSettingSaver::ReadOutNames(CStringTable* names) const
{
    for (const Entry& entry : directory)
        names->Add(new CBetterString(entry.name));
}

void CSettingSaver::FillMenuWithDirectory(MenuRef menu) const
{
    if (!menu)
        return;
    DeleteMenuItems(menu, 1, CountMenuItems(menu));
    // The text is taken literally, so a / or ( in a name has no special meaning to the menu.
    for (const Entry& entry : directory)
        AppendMenuItemText(menu, entry.name);
}

void CSettingSaver::FillPopupWithDirectory(DialogRef dialog, short item) const
{
    ControlRef control = nullptr;
    GetDialogItemAsControl(dialog, item, &control);
    MenuRef menu = control ? GetControlPopupMenuHandle(control) : nullptr;
    if (!menu)
        Failure(memFullErr, 0);
    FillMenuWithDirectory(menu);
    SetControlMaximum(control, SInt16(directory.size()));
}

short CSettingSaver::FindFreeIndex() const
{
    // With ids 129 and 131 in use the search stops at 130. A deleted set's id is handed out again,
    // and writing the new set then replaces the record left behind.
    short id = kFirstSetID;
    while (IndexUsed(id))
        ++id;
    return id;
}

Boolean CSettingSaver::IndexUsed(short id) const
{
    return std::any_of(directory.begin(), directory.end(), [id](const Entry& entry) { return entry.id == id; });
}

Boolean CSettingSaver::CheckOneDir(const Entry& entry)
{
    return entry.name[0] <= kLongestName && entry.id > kDirectoryID;
}
