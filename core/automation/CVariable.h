#pragma once

// A named value in a variable list: the base of the typed variables that scripts and capture modules attach
// to layers. The stream form is a version byte, the name, the group number and, from version 2 on, a second
// attribute.

#include "foundation/CBetterString.h"
#include "foundation/CCollaborator.h"

class CVariableList;

class CVariable : public CCollaborator {
public:
    CVariable();
    CVariable(const CBetterString& name, short group);
    CVariable(const CVariable& other);
    ~CVariable() override;

    virtual CVariable* CloneVariable() const = 0;
    virtual double GetAsDouble() const = 0;

    void SetList(CVariableList* list) { itsList = list; }
    CVariableList* GetList() const { return itsList; }
    const CBetterString& GetName() const { return itsName; }
    void SetName(const CBetterString& name) { itsName = name; }
    short GetGroup() const { return itsGroup; }
    short GetAttribute() const { return itsAttribute; }

    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    // The version that PutTo writes (2 at start); the writer of earlier-version documents sets 1 for a while.
    static void SetObjectFileVersion(unsigned char version) { objectFileVersion = version; }
    static unsigned char GetObjectFileVersion() { return objectFileVersion; }

protected:
    CVariableList* itsList;
    CBetterString itsName;
    SInt16 itsGroup;
    SInt16 itsAttribute;

private:
    static unsigned char objectFileVersion;
};
