/*
 * Holds a variable's name, group and attribute, and streams them behind a version byte that
 * decides whether the attribute is included.
 */
#include "automation/CVariable.h"

#include "foundation/CStream.h"
#include "foundation/Failure.h"

unsigned char CVariable::objectFileVersion = 2;

CVariable::CVariable()
    : itsList(nullptr)
    , itsGroup(0)
    , itsAttribute(1)
{
}

CVariable::CVariable(const CBetterString& name, short group)
    : itsList(nullptr)
    , itsName(name)
    , itsGroup(group)
    , itsAttribute(1)
{
}

// The copy belongs to no list until SetList is called, even when the original is in one.
CVariable::CVariable(const CVariable& other)
    : CCollaborator()
    , itsList(nullptr)
    , itsName(other.itsName)
    , itsGroup(other.itsGroup)
    , itsAttribute(other.itsAttribute)
{
}

CVariable::~CVariable() = default;

void CVariable::PutTo(CStream& stream)
{
    unsigned char version = objectFileVersion;
    stream << version;
    itsName.PutTo(stream);
    stream << itsGroup;
    if (version >= 2)
        stream << itsAttribute;
}

void CVariable::GetFrom(CStream& stream)
{
    unsigned char version;
    stream >> version;
    if (version > objectFileVersion)
        Failure(kObjectStreamFailure, 0);
    itsName.GetFrom(stream);
    stream >> itsGroup;
    // A version 1 record ends after the group, so its variable gets 1, the attribute a new one
    // starts with.
    if (version >= 2)
        stream >> itsAttribute;
    else
        itsAttribute = 1;
}
