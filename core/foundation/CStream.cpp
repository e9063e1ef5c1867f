#include "foundation/CStream.h"

#include "foundation/CBureaucrat.h"
#include "foundation/CString.h"
#include "foundation/CVoidPtrArray.h"
#include "foundation/CanFailAllocation.h"
#include "foundation/Failure.h"
#include "foundation/TCL_CClassInfo.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cxxabi.h>

CView* gIOEnclosure = nullptr;
CBureaucrat* gIOSupervisor = nullptr;

namespace {

enum : unsigned char { kNullOrReference = 0x00, kReferenceTag = 0xFF, kFirstNameCharacter = 0x20 };
enum { kDuplicatesBlockSize = 16, kClassNameLimit = 255 };

template <class U> void PutBigEndian(CStream& stream, U value)
{
    UInt8 bytes[sizeof(U)];
    if constexpr (sizeof(U) == 2)
        toolbox::StoreBE16(bytes, value);
    else if constexpr (sizeof(U) == 4)
        toolbox::StoreBE32(bytes, value);
    else
        toolbox::StoreBE64(bytes, value);
    stream.PutRaw(bytes, sizeof(U));
}

template <class U> U GetBigEndian(CStream& stream)
{
    UInt8 bytes[sizeof(U)];
    stream.GetRaw(bytes, sizeof(U));
    if constexpr (sizeof(U) == 2)
        return toolbox::LoadBE16(bytes);
    else if constexpr (sizeof(U) == 4)
        return toolbox::LoadBE32(bytes);
    else
        return toolbox::LoadBE64(bytes);
}

// Reads the size of a handle or pointer block: -1 for null, otherwise a size the stream still holds.
SInt32 GetBlockSize(CStream& stream)
{
    SInt32 size = stream.GetLong();
    if (size != -1)
        stream.CheckRemaining(size);
    return size;
}

} // namespace

bool ClassDerivesFrom(const std::type_info& derived, const std::type_info& base)
{
    if (derived == base)
        return true;
    if (auto single = dynamic_cast<const abi::__si_class_type_info*>(&derived))
        return ClassDerivesFrom(*single->__base_type, base);
    if (auto multiple = dynamic_cast<const abi::__vmi_class_type_info*>(&derived)) {
        for (unsigned i = 0; i < multiple->__base_count; ++i) {
            const abi::__base_class_type_info& info = multiple->__base_info[i];
            if (info.__is_public_p() && ClassDerivesFrom(*info.__base_type, base))
                return true;
        }
    }
    return false;
}

void* AdjustToClass(void* object, const std::type_info& objectType, const std::type_info& base)
{
    // The conversion a catch clause of the base class makes for a thrown object of the derived class.
    void* adjusted = object;
    if (!base.__do_catch(&objectType, &adjusted, 1))
        Failure(paramErr, 0);
    return adjusted;
}

CStream::CStream(Boolean checkDuplicates)
    : duplicates(nullptr)
    , mode(kStreamClosed)
{
    if (checkDuplicates)
        CheckDuplicates(true);
}

CStream::~CStream()
{
    delete duplicates;
}

void CStream::Open(StreamMode newMode)
{
    mode = newMode;
}

void CStream::Close()
{
    if (duplicates)
        CheckDuplicates(true);
    mode = kStreamClosed;
}

void CStream::PutThru(const void* p, char delimiter)
{
    const char* end = static_cast<const char*>(p);
    while (*end != delimiter)
        ++end;
    PutRaw(p, end - static_cast<const char*>(p) + 1);
}

void CStream::PutChar(char c)
{
    PutRaw(&c, 1);
}

long CStream::GetThru(void* p, char delimiter)
{
    long n = GetThruN(p, delimiter, 0x7FFFFFFF);
    if (n == 0)
        FailStream(kStreamNoMoreData);
    return n;
}

char CStream::GetChar()
{
    char c;
    GetRaw(&c, 1);
    return c;
}

CBureaucrat* CStream::GetView(CView* enclosure, CBureaucrat* supervisor)
{
    gIOEnclosure = enclosure;
    return GetBureaucrat(supervisor);
}

void CStream::CheckDuplicates(Boolean on)
{
    delete duplicates;
    duplicates = nullptr;
    duplicateTypes.clear();
    if (on)
        duplicates = new CVoidPtrArray(kDuplicatesBlockSize);
}

Boolean CStream::PutReference(const void* object)
{
    short tag = 0;
    long id = object ? ObjectToReference(object, &tag) : 0;
    if (object && id == 0)
        return false;
    PutChar(kNullOrReference);
    PutChar(char(tag));
    if (object)
        PutLong(SInt32(id));
    return true;
}

void* CStream::GetReference()
{
    short tag = (unsigned char)GetChar();
    if (tag == 0)
        return nullptr;
    return ReferenceToObject(GetLong(), tag);
}

void CStream::PutObjectReference(const void* object)
{
    if (!PutReference(object)) {
        PutChar(kNullOrReference);
        PutChar(kNullOrReference);
    }
}

void CStream::AddReference(void* object)
{
    AddTypedReference(object, nullptr);
}

void CStream::AddTypedReference(void* object, const std::type_info* type)
{
    if (!duplicates)
        return;
    duplicates->Add(object);
    duplicateTypes.push_back(type);
}

void CStream::ForgetReferencesAfter(long mark)
{
    if (!duplicates)
        return;
    while (duplicates->GetNumItems() > mark)
        duplicates->DeleteItem(duplicates->GetNumItems());
    if (duplicateTypes.size() > size_t(mark))
        duplicateTypes.resize(size_t(mark));
}

void CStream::GetClassName(char* buffer, unsigned long max)
{
    unsigned char first = (unsigned char)GetChar();
    buffer[0] = 0;
    if (first == kNullOrReference)
        return;
    if (first < kFirstNameCharacter) {
        if (first > max)
            FailStream(kStreamBadName);
        GetRaw(buffer, first);
        buffer[first] = 0;
        return;
    }
    buffer[0] = char(first);
    for (unsigned long i = 1; i < max; ++i) {
        buffer[i] = GetChar();
        if (buffer[i] == 0)
            return;
    }
    buffer[0] = 0;
    FailStream(kStreamBadName);
}

void CStream::PutClassName(const char* typeName)
{
    while (*typeName >= '0' && *typeName <= '9')
        ++typeName;
    PutRaw(typeName, long(std::strlen(typeName)) + 1);
}

void CStream::PlaceMark(unsigned long)
{
}

long CStream::ObjectToReference(const void* object, short* tag) const
{
    if (!duplicates)
        return 0;
    long offset = duplicates->Offset(object);
    if (offset < 0)
        return 0;
    *tag = kReferenceTag;
    return offset + 1;
}

void* CStream::ReferenceToObject(long id, short tag) const
{
    if (!duplicates)
        FailStream(kStreamNoDuplicates);
    if (tag != kReferenceTag)
        FailStream(kStreamBadTag);
    return duplicates->NthItem(id);
}

void* CStream::TypedReference(long id, short tag, const std::type_info& expected) const
{
    void* object = ReferenceToObject(id, tag);
    if (!object)
        return nullptr;
    const std::type_info* type = duplicateTypes[size_t(id - 1)];
    if (!type || !ClassDerivesFrom(*type, expected))
        Failure(paramErr, 0);
    return AdjustToClass(object, *type, expected);
}

CStream::ReadObject CStream::StartGetObject(const std::type_info& expected)
{
    char name[kClassNameLimit + 1];
    GetClassName(name, kClassNameLimit);
    if (name[0] == 0) {
        short tag = (unsigned char)GetChar();
        if (tag == 0)
            return { nullptr, nullptr, false, 0 };
        long id = GetLong();
        void* identity = ReferenceToObject(id, tag);
        FailIfInProgress(identity);
        return { TypedReference(id, tag, expected), identity, false, 0 };
    }
    const TCL_CClassInfo* record = TCL_CClassInfo::Find(name);
    if (!record)
        Failure(paramErr, SpecifyMsg(0, kUnregisteredClassMessage));
    // The class is checked before anything is made, so a stream can never pass one class off as another.
    if (!ClassDerivesFrom(*record->type, expected))
        Failure(paramErr, 0);
    if (!allowedClasses.empty()
        && std::none_of(allowedClasses.begin(), allowedClasses.end(),
            [&](const std::type_info* allowed) { return *allowed == *record->type; }))
        Failure(paramErr, 0);
    void* object = record->factory();
    FailIfNull(object);
    long mark = duplicates ? duplicates->GetNumItems() : 0;
    AddTypedReference(object, record->type);
    return { AdjustToClass(object, *record->type, expected), object, true, mark };
}

void* CStream::GetTypedReference(const std::type_info& expected)
{
    char name[kClassNameLimit + 1];
    GetClassName(name, kClassNameLimit);
    // A reference never carries an object of its own.
    if (name[0] != 0)
        Failure(-50, 0);
    short tag = (unsigned char)GetChar();
    return tag == 0 ? nullptr : TypedReference(GetLong(), tag, expected);
}

CStream::Nesting::Nesting(CStream& stream, const void* identity)
    : stream(stream)
{
    if (stream.inProgress.size() >= size_t(kMostNestedObjects))
        FailStream(kStreamTooDeep);
    stream.inProgress.push_back(identity);
}

CStream::Nesting::~Nesting()
{
    stream.inProgress.pop_back();
}

void CStream::FailIfInProgress(const void* identity) const
{
    if (identity && std::find(inProgress.begin(), inProgress.end(), identity) != inProgress.end())
        Failure(-50, SpecifyMsg(134, kStreamCycle));
}

CBureaucrat* CStream::GetBureaucrat(CBureaucrat* supervisor)
{
    gIOSupervisor = supervisor;
    CBureaucrat* bureaucrat;
    GetObject(*this, bureaucrat);
    return bureaucrat;
}

void CStream::CheckRemaining(long n) const
{
    if (n < 0 || n > Remaining())
        FailStream(kStreamNoMoreData);
}

void CStream::PutShort(SInt16 value)
{
    PutBigEndian(*this, UInt16(value));
}

SInt16 CStream::GetShort()
{
    return SInt16(GetBigEndian<UInt16>(*this));
}

void CStream::PutLong(SInt32 value)
{
    PutBigEndian(*this, UInt32(value));
}

SInt32 CStream::GetLong()
{
    return SInt32(GetBigEndian<UInt32>(*this));
}

void CStream::PutDouble(double value)
{
    PutBigEndian(*this, std::bit_cast<UInt64>(value));
}

double CStream::GetDouble()
{
    return std::bit_cast<double>(GetBigEndian<UInt64>(*this));
}

void CStream::PutStr255(ConstStr255Param text)
{
    PutRaw(text, long(text[0]) + 1);
}

void CStream::GetStr255(Str255 text)
{
    text[0] = (unsigned char)GetChar();
    GetRaw(text + 1, text[0]);
}

void CStream::PutCString(const char* text)
{
    PutRaw(text, long(std::strlen(text)) + 1);
}

void CStream::GetCString(CString& text)
{
    CString result;
    GetTerminated([&](const char* chunk) { result.CatStr(chunk); });
    text = result;
}

void CStream::PutHandle(Handle h)
{
    if (!h) {
        PutLong(-1);
        return;
    }
    SInt32 size = SInt32(GetHandleSize(h));
    PutLong(size);
    if (size == 0)
        return;
    HandleState state = HGetState(h);
    HLock(h);
    try {
        PutRaw(*h, size);
    } catch (...) {
        HSetState(h, state);
        throw;
    }
    HSetState(h, state);
}

Handle CStream::GetHandle()
{
    SInt32 size = GetBlockSize(*this);
    if (size == -1)
        return nullptr;
    Handle h = NewHandle(size);
    FailIfNull(h);
    try {
        GetRaw(*h, size);
    } catch (...) {
        DisposeHandle(h);
        throw;
    }
    return h;
}

void CStream::PutPtr(Ptr p)
{
    if (!p) {
        PutLong(-1);
        return;
    }
    SInt32 size = SInt32(GetPtrSize(p));
    PutLong(size);
    PutRaw(p, size);
}

Ptr CStream::GetPtr()
{
    SInt32 size = GetBlockSize(*this);
    if (size == -1)
        return nullptr;
    Boolean saved = SetAllocation(true);
    Ptr p = NewPtr(size);
    if (!p) {
        SetAllocation(saved);
        Failure(memFullErr, 0);
    }
    try {
        GetRaw(p, size);
    } catch (...) {
        DisposePtr(p);
        SetAllocation(saved);
        throw;
    }
    SetAllocation(saved);
    return p;
}

void CStream::GetLineAsStr255(Str255 line)
{
    long n = GetThruN(line + 1, 13, 255);
    if (n == 255 && line[255] != 13)
        FailStream(kStreamBadName);
    line[0] = (unsigned char)n;
}

void CStream::FailStream(short index)
{
    Failure(kObjectStreamFailure, SpecifyMsg(kObjectStreamFailure, index));
}
