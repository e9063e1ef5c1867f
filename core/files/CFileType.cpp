/*
 * Decides whether a file belongs to a format, by its OSType or by its name's extension. The
 * OSTypes lie packed as 4-byte values in a Handle and the extensions in a string table; the
 * constructor and the Add methods fill them, and Discriminate tests a file against both. A type
 * with no entries accepts every file. MapExtensionsToType uses the lists as they stand when
 * called, so entries are added before it.
 */
#include "files/CFileType.h"

#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "toolbox/storage/FileTypeMapping.h"

#include <cstring>

namespace {

// The last characters of a file name that count as its extension: those after the last '.', at most five.
CBetterString NameExtension(const unsigned char* name)
{
    const int length = name[0];
    const char* text = reinterpret_cast<const char*>(name + 1);
    int count = 0;
    // Counts back from the end: "a.jpeg" stops at the dot with 4, giving "jpeg", while "README"
    // has no dot and gives its last five characters, "EADME".
    while (count < length && count < 5 && text[length - count - 1] != '.')
        ++count;
    CBetterString extension;
    extension.SetFromPtr(text + length - count, count);
    return extension;
}

} // namespace

CFileType::CFileType(CBetterString name, unsigned long* types, int count)
    : mOSTypes(nullptr)
    , mOSTypeCount(0)
    , mName(name)
    , mFilter(nullptr)
{
    if (!types || count <= 0)
        return;
    // Four bytes per entry whatever the width of unsigned long, so each value is narrowed to
    // UInt32 before it is copied.
    mOSTypes = NewHandle(Size(count) * 4);
    FailIfNull(mOSTypes);
    for (int i = 0; i < count; ++i) {
        UInt32 type = UInt32(types[i]);
        std::memcpy(*mOSTypes + 4 * i, &type, 4);
    }
    mOSTypeCount = count;
}

CFileType::~CFileType()
{
    if (mOSTypes)
        DisposeHandle(mOSTypes);
}

void CFileType::SetName(const CBetterString& name)
{
    mName = name;
}

const CBetterString& CFileType::GetName() const
{
    return mName;
}

void CFileType::SetFilter(CFileFilter* filter)
{
    mFilter = filter;
}

CFileFilter* CFileType::GetFilter()
{
    return mFilter;
}

bool CFileType::CanDiscriminate()
{
    // False means that Discriminate accepts any file.
    return CountEntries() > 0;
}

int CFileType::CountTypes()
{
    return int(mOSTypeCount);
}

int CFileType::CountEntries()
{
    return int(mOSTypeCount + mExtensions.GetNumItems());
}

bool CFileType::HasOSType(unsigned long type) const
{
    // With a count of 0 the loop never runs, so a null handle is not dereferenced.
    for (long i = 0; i < mOSTypeCount; ++i) {
        UInt32 listed;
        std::memcpy(&listed, *mOSTypes + 4 * i, 4);
        if (listed == UInt32(type))
            return true;
    }
    return false;
}

bool CFileType::HasExtension(const CBetterString& extension) const
{
    for (long i = 1; i <= mExtensions.GetNumItems(); ++i) {
        CBetterString* aString = mExtensions.NthItem(i);
        if (!aString)
            quorvex_assertion_failed("aString", __FILE__, __LINE__);
        if (*aString == extension)
            return true;
    }
    return false;
}

void CFileType::AddOSType(unsigned long type)
{
    if (HasOSType(type))
        return;
    if (!mOSTypes) {
        mOSTypes = NewHandle(4);
        FailIfNull(mOSTypes);
    } else {
        SetHandleSize(mOSTypes, (mOSTypeCount + 1) * 4);
        FailIfOSErr(MemError());
    }
    UInt32 stored = UInt32(type);
    // Resizing may move the block, so the handle is dereferenced afresh here. The count rises last
    // and covers only stored entries.
    std::memcpy(*mOSTypes + 4 * mOSTypeCount, &stored, 4);
    ++mOSTypeCount;
}

void CFileType::AddExtension(CBetterString extension)
{
    if (HasExtension(extension))
        return;
    auto* copy = new CBetterString(extension);
    mExtensions.Add(copy);
}

bool CFileType::Discriminate(unsigned char* name, unsigned long type) const
{
    const bool hasExtensions = mExtensions.GetNumItems() > 0;
    if (!hasExtensions && mOSTypeCount == 0)
        return true;
    // A listed OSType is enough; the name is consulted only when this fails.
    if (HasOSType(type))
        return true;
    if (!hasExtensions || !name || name[0] == 0)
        return false;
    CBetterString extension = NameExtension(name);
    // Both sides are uppercased as copies, so "a.Jpg" matches a listed "jpg" and the list keeps
    // its spelling.
    extension.Upper();
    for (long i = 1; i <= mExtensions.GetNumItems(); ++i) {
        CBetterString listed(*mExtensions.NthItem(i));
        listed.Upper();
        if (listed == extension)
            return true;
    }
    return false;
}

void CFileType::MapExtensionsToType() const
{
    if (mOSTypeCount == 0)
        return;
    // The first OSType added stands for all the extensions, so the order of adding matters.
    UInt32 first;
    std::memcpy(&first, *mOSTypes, 4);
    for (long i = 1; i <= mExtensions.GetNumItems(); ++i)
        toolbox::MapExtensionToFileType(mExtensions.NthItem(i)->View(), OSType(first));
}
