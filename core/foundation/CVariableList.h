#pragma once

// Variables in ascending name order (case-insensitive first, an equal name after those already there), with a
// further list searched after this one. The list depends on each of its variables and passes their value changes
// on to its own dependents. It is stored either whole (the variables as objects) or in a minimal form of class
// names, names and attributes.

#include "foundation/CPtrArray.h"
#include "foundation/CVariable.h"
#include "foundation/CVariableNameIndex.h"
#include "foundation/TCL_CClassInfo.h"

#include <typeinfo>
#include <vector>

class CStringTable;

// What ValidateName answers besides 0.
enum : short { kVarNameEmpty = 14, kVarNameBadCharacter = 8, kVarNameStartsWithDigit = 9, kVarNameTaken = 10 };

class CVariableList : public CPtrArray<CVariable> {
public:
    CVariableList();
    // Copies of the other's variables, and its next list.
    CVariableList(const CVariableList& other);
    CVariableList& operator=(const CVariableList& other);
    // The variables stay; they no longer name this list as theirs.
    ~CVariableList() override;

    // The first variable named name (byte for byte, or, when loose, also equal once blanks are removed), or null.
    virtual CVariable* FindByName(const CBetterString& name, Boolean loose) const;
    // FindByName here, then in the next lists.
    virtual CVariable* GlobalFindByName(const CBetterString& name, Boolean loose) const;
    virtual Boolean GlobalIncludes(const CVariable* variable) const;
    // The list searched after this one; a list that would end up searched after itself fails paramErr.
    virtual void AppendVarList(CVariableList* list);
    virtual CVariableList* GetNextList() const { return itsNextList; }
    // Inserts in name order and makes the variable's list this one.
    virtual void Add(CVariable* variable);
    // Adds the variable; one of the same name already here is replaced in its place and deleted.
    virtual void AddOrReplace(CVariable* variable);
    // "name (type)" of each variable that passes the type filter, as menu items; the variables go to out.
    virtual void AppendToMenu(MenuRef menu, const CBetterString& filter, CPtrArray<CVariable>* out) const;
    virtual void AppendToList(CStringTable* table, const CBetterString& filter, CPtrArray<CVariable>* out) const;
    // How many variables pass the filter (every one when it is empty, else those whose type name it contains);
    // they go to out when given.
    virtual long FilterByType(const CBetterString& filter, CPtrArray<CVariable>* out) const;
    virtual void SaveMinimal(CStream& stream) const;
    // Adds the variables of a minimal form; attributes are there from format version 1024 on. An entry of a class
    // that is not registered is skipped. A failure takes back what this call added.
    virtual void RestoreMinimal(CStream& stream, long formatVersion);
    virtual Boolean NameExists(const CBetterString& name) const;
    // A variable of the named class in the place of variable, with its name, attribute and value; variable is
    // deleted. Nothing happens when the class is not registered as a variable class.
    virtual void ChangeType(CVariable* variable, const char* className);
    // 0, or kVarNameEmpty, kVarNameBadCharacter (only A-Z, a-z, 0-9, "_", "[" and "]"), kVarNameStartsWithDigit,
    // kVarNameTaken.
    virtual short ValidateName(const CBetterString& name) const;
    // The operators of each kind among the variables that pass the filter, each once, kinds in list order.
    virtual void AppendOperatorsToMenu(MenuRef menu, const CBetterString& filter, CStringTable* inserts) const;
    virtual void AppendOperatorsToList(CStringTable* names, CStringTable* inserts, const CBetterString& filter) const;
    // Deletes every variable, from the last to the first, and empties the list.
    virtual void DisposeItemsSafely();

    // Every way into the array goes through Add (CVariable*).
    void Add(void* item) override { Add(static_cast<CVariable*>(item)); }
    void Store(void* item, long index) override;
    void DeleteItem(long index) override;
    void MoveItemToIndex(long fromIndex, long toIndex) override;
    void Swap(long index1, long index2) override;
    // Called by a variable of this list whose name has changed.
    void VariableRenamed(CVariable* variable);
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    // The classes a list read from a document file may hold: the list and the variable classes of the
    // automation engine.
    static std::vector<const std::type_info*> StreamedClasses();

private:
    // Takes variable out of the array and deletes it, without the search its destructor would make.
    void DeleteVariableAt(long index);
    // The list stops depending on its variables, as their destructors would make it one at a time, in an order
    // that keeps that cheap in a long list.
    void CancelVariableDependencies();
    CVariable* ScanForName(const CBetterString& name, Boolean loose) const;
    const CVariableNameIndex& Names() const;
    // Where Add puts a variable whose order key is key: before the first variable whose key compares greater.
    long InsertionIndex(const std::string& key) const;
    // The variable at index keeps the name order with its neighbours.
    bool InOrderAt(long index) const;

    CVariableList* itsNextList;
    // Built by the first look-up in a long list and kept up to date as variables join and leave.
    mutable CVariableNameIndex itsNames;
    // The variables are known to be in name order, so that Add can find its place by halving.
    bool inNameOrder = true;
};

TCL_DECLARE_CLASS_INFO(CVariableList)
