#include "foundation/TCL_CClassInfo.h"

#include "foundation/CArray.h"
#include "foundation/Failure.h"

#include <cstdlib>
#include <cstring>

TCL_CClassInfo* TCL_CClassInfo::fHead = nullptr;

namespace {

// A copy of the type name without its leading decimal digits.
char* ClassNameOf(const std::type_info& type)
{
    const char* text = type.name();
    while (*text >= '0' && *text <= '9')
        ++text;
    return strdup(text);
}

} // namespace

TCL_CClassInfo::~TCL_CClassInfo()
{
    Unregister();
}

void TCL_CClassInfo::Unregister()
{
    for (TCL_CClassInfo** link = &fHead; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            break;
        }
    }
    std::free(name);
    name = nullptr;
    type = nullptr;
    factory = nullptr;
    next = nullptr;
}

void TCL_CClassInfo::SetNewByName(const std::type_info* aType, Factory aFactory)
{
    if (type || !aType)
        return;
    char* copy = ClassNameOf(*aType);
    FailIfNull(copy);
    type = aType;
    factory = aFactory;
    name = copy;
    next = fHead;
    fHead = this;
}

bool TCL_CClassInfo::operator==(const char* aName) const
{
    return type && name && aName && std::strcmp(name, aName) == 0;
}

void* TCL_CClassInfo::NewByName(const char* aName)
{
    for (TCL_CClassInfo* record = fHead; record; record = record->next) {
        if (*record == aName && record->factory)
            return record->factory();
    }
    return nullptr;
}

TCL_DECLARE_CLASS_INFO(CBetterString)
TCL_DECLARE_CLASS_INFO(CBureaucrat)
TCL_DECLARE_CLASS_INFO(CThread)
TCL_DECLARE_CLASS_INFO(CTMTimer)
TCL_DECLARE_CLASS_INFO(CEnvirons)
TCL_DECLARE_CLASS_INFO(CEnvironment)
TCL_DECLARE_CLASS_INFO(CColourEnviron)

// The standard classes, and every other framework class written to streams, so that any stream the framework
// writes can be read back.
void ReferenceStdClasses()
{
    _TCLForceReferenceCArray();
    _TCLForceReferenceCBetterString();
    _TCLForceReferenceCBureaucrat();
    _TCLForceReferenceCThread();
    _TCLForceReferenceCTMTimer();
    _TCLForceReferenceCEnvirons();
    _TCLForceReferenceCEnvironment();
    _TCLForceReferenceCColourEnviron();
}
