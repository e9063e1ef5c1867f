#pragma once

#include "foundation/CClassInfo.h"
#include "foundation/CPtrArray.h"

// Name and factory pairs, consulted by dialogs built from resources whose items name their classes. The
// application and each plug-in module keep their own; a registry owns its entries. Names compare exactly.
class CClassRegistry : public CPtrArray<CClassInfo> {
public:
    CClassRegistry();
    ~CClassRegistry() override;

    // Adds nothing when the name is already registered: the first factory stays in use.
    virtual void RegisterClass(const CBetterString& name, TCL_CClassInfo::Factory factory);
    // A new object of the class of that name, or null when the name is unknown or has no factory.
    virtual void* NewByName(const CBetterString& name) const;
    virtual CClassInfo* FindByName(const CBetterString& name) const;
    // Registers the framework's dialog item classes.
    virtual void RegisterTCLClasses();
};

// The classes that dialogs of the application make by name: made by the application at start-up.
extern CClassRegistry* gAppClassRegistry;
