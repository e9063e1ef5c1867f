#pragma once

// The ordered variables of one owner (a layer's user data). The list owns its variables and tells its
// dependents of every change through the array's change codes.

#include "automation/CVariable.h"
#include "foundation/CPtrArray.h"
#include "foundation/TCL_CClassInfo.h"

#include <typeinfo>
#include <vector>

class CVariableList : public CPtrArray<CVariable> {
public:
    CVariableList();
    ~CVariableList() override;

    // Adds the variable; one of the same name already in the list is replaced and deleted.
    virtual void AddOrReplace(CVariable* variable);
    // The variable whose name equals name (exactly, or ignoring the case of A-Z), or null.
    virtual CVariable* FindByName(const CBetterString& name, bool ignoreCase) const;
    // Deletes every variable and empties the list.
    virtual void DisposeItemsSafely();

    // The classes a list read from a document file may hold: the list and the variable classes of the
    // automation engine.
    static std::vector<const std::type_info*> StreamedClasses();

    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;
};

TCL_DECLARE_CLASS_INFO(CVariableList)
