#pragma once

// A named value of automation tasks, measurements, layer user data and calibrations: a number or a text. Each kind
// knows its own one-operand functions and two-operand operators (which the expression evaluator calls by name) and
// its own comparisons. The stream form is a version byte, the name, the owner code and, from version 2 on, the
// attribute.

#include "foundation/CBetterString.h"
#include "foundation/CCollaborator.h"
#include "foundation/Failure.h"
#include "toolbox/ui/Menus.h"

#include <new>

class CStringTable;
class CVariableList;

// Who deletes a variable: the list it belongs to, the caller an evaluation handed it to, or the evaluator.
enum : short { kVarOwnedByDocument = 1, kVarOwnedByCaller = 2, kVarOwnedByEvaluator = 3 };

// What a variable broadcasts, with itself as the information: after an assignment, a new name, a new list.
enum : long { kVariableChanged = 'VARc', kVariableRenamed = 'VARn', kVariableListChanged = 'VARl' };

// The number-to-text styles of fpFormatType; any other value is the general style.
enum : short { kFixedPointFormat = 1, kExponentFormat = 2 };

class CVariable : public CCollaborator {
public:
    // A variable of list, added to it in name order, when a list is given.
    CVariable(const CBetterString& name, CVariableList* list, short owner);
    // Copies name, owner and attribute. The copy belongs to no list: a reference to the source's list would dangle
    // once that list is gone.
    CVariable(const CVariable& other);
    // Takes itself out of its list's array.
    ~CVariable() override;

    virtual CVariable& operator=(const char* text) = 0;
    virtual CVariable& operator=(const CBetterString& text) = 0;
    virtual CVariable& operator=(double value) = 0;
    virtual CVariable& operator=(const CVariable& other) = 0;
    virtual const CBetterString& GetAsCString() const = 0;
    virtual float GetAsFloat() const = 0;
    // The value text, cut to 255 characters.
    virtual void GetAsStr255(Str255 text) const;
    // A new result of the function name (owner kVarOwnedByEvaluator), or null when this kind has no such function.
    virtual CVariable* ParseUnary(const CBetterString& name) const = 0;
    // A new result of this (the left operand) op right, or null when this kind has no such operator.
    virtual CVariable* ParseBinary(const CBetterString& op, const CVariable& right) const = 0;
    virtual Boolean operator==(const CVariable& right) const = 0;
    virtual Boolean operator!=(const CVariable& right) const = 0;
    virtual Boolean operator>(const CVariable& right) const = 0;
    virtual Boolean operator<(const CVariable& right) const = 0;
    virtual void SetName(const CBetterString& name);
    // The kind's type name.
    virtual const char* GetType() const;
    // Sets the list it belongs to; neither adds nor removes.
    virtual void SetList(CVariableList* list);
    // The value text between curly quotes.
    virtual void GetForDisplay(CBetterString& text) const;
    virtual double GetAsDouble() const;
    // The 'STR#' lists of the kind's operator names and of the texts they insert into an expression; -1 for none.
    virtual short GetOperatorStrTable() const;
    virtual short GetOperatorInsertStrTable() const;
    // Appends the kind's operators that names lacks, keeping inserts (when given) parallel to names.
    virtual void AppendOperatorsToList(CStringTable* names, CStringTable* inserts) const;

    // A copy of the same class; null for a class that cannot copy itself.
    virtual CVariable* CloneVariable() const;
    // A copy of variable; a class that cannot copy itself fails the assertion "newVar".
    static CVariable* CloneVariable(const CVariable& variable);
    // Removes the insertion mark "…" from text and answers where it stood; the text length plus 1 when there is none
    // or it stands first.
    static short ProcessOperatorString(CBetterString& text);

    const CBetterString& GetName() const { return itsName; }
    CVariableList* GetList() const { return itsList; }
    short GetOwner() const { return itsOwner; }
    // An evaluator hands a computed result to its caller by making it kVarOwnedByCaller.
    void SetOwner(short owner) { itsOwner = owner; }
    short GetAttribute() const { return itsAttribute; }
    void SetAttribute(short attribute) { itsAttribute = attribute; }
    // Claimed by an output parameter of a running task, and by which.
    Boolean IsOutputLocked() const { return itsOutputLock != 0; }
    const CBetterString& GetLockHolder() const { return itsLockHolder; }
    void SetOutputLock(const CBetterString& holder);
    void ClearOutputLock();

    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    // The version that PutTo writes (2 at start); the writer of earlier-version documents sets 1 for a while.
    static void SetObjectFileVersion(unsigned char version) { sObjectFileVer = version; }
    static unsigned char GetObjectFileVersion() { return sObjectFileVer; }

    // How numbers become text: kFixedPointFormat, kExponentFormat or (any other value) "%.*g", with floatPrecision
    // digits.
    static short fpFormatType;
    static short floatPrecision;

protected:
    // The variable's change broadcast after an assignment.
    void Changed() { BroadcastChange(kVariableChanged, this); }
    // A new nameless result of a function or operator, which the evaluator deletes; -108 when memory is short.
    template <class Kind, class Value> static Kind* NewResult(const Value& value)
    {
        Kind* result = new (std::nothrow) Kind(CBetterString(), nullptr, kVarOwnedByEvaluator, value);
        FailIfNull(result);
        return result;
    }

private:
    CBetterString itsName;
    CVariableList* itsList;
    SInt16 itsOwner;
    UInt8 itsOutputLock;
    CBetterString itsLockHolder;
    SInt16 itsAttribute;

    static unsigned char sObjectFileVer;
};

// True when an item of menu has exactly text (compared from the last item to the first).
Boolean MenuContainsStr(MenuRef menu, const CBetterString& text);
