#include "foundation/CSimpleFolderScanner.h"

#include "foundation/CArray.h"
#include "foundation/Failure.h"

#include <new>

namespace {

long CompareTypes(const void* key, const void* item)
{
    return *static_cast<const UInt32*>(key) == *static_cast<const UInt32*>(item) ? 0 : 1;
}

template <class T, class... Arguments> T* NewOrFail(Arguments&&... arguments)
{
    T* made = new (std::nothrow) T(std::forward<Arguments>(arguments)...);
    FailIfNull(made);
    return made;
}

} // namespace

CSimpleFolderScanner::CSimpleFolderScanner(FSSpec* spec)
    : CFolderScanner(spec)
    , list(nullptr)
    , types(nullptr)
{
}

CSimpleFolderScanner::~CSimpleFolderScanner()
{
    delete types;
}

void CSimpleFolderScanner::SetSpecList(CPtrArray<FSSpec>* aList)
{
    list = aList;
}

CPtrArray<FSSpec>* CSimpleFolderScanner::GetSpecList()
{
    return list;
}

void CSimpleFolderScanner::AddType(unsigned long fileType)
{
    if (!types)
        types = NewOrFail<CArray>(long(sizeof(UInt32)));
    UInt32 code = UInt32(fileType);
    types->Add(&code);
}

void CSimpleFolderScanner::RemoveType(unsigned long fileType)
{
    if (!types)
        return;
    UInt32 code = UInt32(fileType);
    long index = types->Search(&code, CompareTypes);
    if (index > 0)
        types->DeleteItem(index);
    if (types->GetNumItems() == 0) {
        delete types;
        types = nullptr;
    }
}

CPtrArray<FSSpec>* CSimpleFolderScanner::ScanFolder(CPtrArray<FSSpec>* aList)
{
    CPtrArray<FSSpec>* made = aList ? nullptr : NewOrFail<CPtrArray<FSSpec>>();
    SetSpecList(aList ? aList : made);
    try {
        CFolderScanner::ScanFolder();
    } catch (...) {
        // A list made here has no other owner yet.
        if (made) {
            SetSpecList(nullptr);
            made->DisposeItems();
            delete made;
        }
        throw;
    }
    return GetSpecList();
}

Boolean CSimpleFolderScanner::CanAcceptFile(unsigned long fileType)
{
    UInt32 code = UInt32(fileType);
    return !types || types->Search(&code, CompareTypes) > 0;
}

void CSimpleFolderScanner::Process1File(FSSpec* file, unsigned long fileType)
{
    if (!list || !CanAcceptFile(fileType))
        return;
    FSSpec* copy = NewOrFail<FSSpec>(*file);
    try {
        list->Add(copy);
    } catch (...) {
        delete copy;
        throw;
    }
}
