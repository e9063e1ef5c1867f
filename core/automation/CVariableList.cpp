/*
 * Keeps variables in order, finds and replaces them by name, and streams the list as a version
 * byte, a 16-bit count and the objects. PutTo and GetFrom must agree on that order. While reading,
 * GetFrom links each variable to the list with SetList, and a link that is already set gives away
 * an object that came before.
 */
#include "automation/CVariableList.h"

#include "automation/CFloatVariable.h"
#include "automation/CStringVariable.h"
#include "foundation/CStream.h"
#include "foundation/Failure.h"

#include <cctype>

namespace {
const unsigned char kVariableListVersion = 1;

bool SameName(const CBetterString& a, const CBetterString& b, bool ignoreCase)
{
    if (!ignoreCase)
        return a == b;
    std::string_view x = a.View(), y = b.View();
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i) {
        // The cast keeps bytes above 127 from reaching tolower as negative values, for which its
        // behaviour is undefined.
        if (std::tolower((unsigned char)x[i]) != std::tolower((unsigned char)y[i]))
            return false;
    }
    return true;
}
} // namespace

CVariableList::CVariableList() = default;

CVariableList::~CVariableList() = default;

void CVariableList::AddOrReplace(CVariable* variable)
{
    // The match is exact, so "Speed" and "speed" stay two variables.
    CVariable* old = FindByName(variable->GetName(), false);
    if (old == variable)
        return;
    if (old) {
        // The new variable takes the old one's place, so the order stays. The old one is deleted
        // only after the list has stopped pointing to it.
        SetArrayItem(variable, Offset(old) + 1);
        delete old;
    } else {
        Add(variable);
    }
}

CVariable* CVariableList::FindByName(const CBetterString& name, bool ignoreCase) const
{
    long count = GetNumItems();
    for (long index = 1; index <= count; ++index) {
        CVariable* variable = NthItem(index);
        if (variable && SameName(variable->GetName(), name, ignoreCase))
            return variable;
    }
    return nullptr;
}

void CVariableList::DisposeItemsSafely()
{
    DisposeItems();
}

void CVariableList::PutTo(CStream& stream)
{
    // The stored count has 16 bits: a longer list would read back short.
    if (GetNumItems() > 0xFFFF)
        CStream::FailStream(kStreamCountTooLarge);
    stream << kVariableListVersion << UInt16(GetNumItems());
    long count = GetNumItems();
    for (long index = 1; index <= count; ++index)
        PutObject(stream, NthItem(index));
}

void CVariableList::GetFrom(CStream& stream)
{
    unsigned char version;
    stream >> version;
    if (version > kVariableListVersion)
        Failure(kObjectStreamFailure, 0);
    UInt16 count;
    stream >> count;
    try {
        for (UInt16 n = 0; n < count; ++n) {
            CVariable* variable;
            GetObject(stream, variable);
            FailIfNull(variable);
            // A back-reference to a variable already read would put one object in the list twice.
            if (Includes(variable) || variable->GetList())
                Failure(paramErr, 0);
            variable->SetList(this);
            Add(variable);
        }
    } catch (...) {
        // A failed read empties the list, including variables it held before the read, so no
        // half-read list is left.
        DisposeItemsSafely();
        throw;
    }
}

TCL_DEFINE_CLASS_INFO(CVariableList)

std::vector<const std::type_info*> CVariableList::StreamedClasses()
{
    return { &typeid(CVariableList), &typeid(CFloatVariable), &typeid(CStringVariable) };
}
