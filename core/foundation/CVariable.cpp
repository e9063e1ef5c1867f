/*
 * Holds what variables of every kind share: name, list, owner, output lock and attribute, with
 * their stream form and the merging of operator names. The constructor joins a list and the
 * destructor leaves it, so list and variable point at each other in between. A rename tells the
 * list first and the dependents after. Values, functions and comparisons are left to the derived
 * classes.
 */
#include "foundation/CVariable.h"

#include "foundation/CStream.h"
#include "foundation/CStringTable.h"
#include "foundation/CVariableList.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"

#include <string>

// Also the highest version GetFrom accepts: while this is 1, a version 2 stream fails.
unsigned char CVariable::sObjectFileVer = 2;
short CVariable::fpFormatType = 0;
short CVariable::floatPrecision = 6;

namespace {
// The Mac Roman ellipsis and curly double quotes.
const char kInsertionMark = char(0xC9);
const char kOpenQuote = char(0xD2);
const char kCloseQuote = char(0xD3);
} // namespace

CVariable::CVariable(const CBetterString& name, CVariableList* list, short owner)
    : itsName(name)
    , itsList(list)
    , itsOwner(owner)
    , itsOutputLock(0)
    , itsAttribute(1)
{
    // Add reads the name to find the place, so it comes after the members are set. As itsList
    // already equals list, the SetList call in Add returns without a broadcast.
    if (list)
        list->Add(this);
}

CVariable::CVariable(const CVariable& other)
    : CCollaborator()
    , itsName(other.itsName)
    , itsList(nullptr)
    , itsOwner(other.itsOwner)
    , itsOutputLock(0)
    , itsAttribute(other.itsAttribute)
{
}

CVariable::~CVariable()
{
    if (itsList)
        itsList->Remove(this);
}

void CVariable::GetAsStr255(Str255 text) const
{
    GetAsCString().GetPStr(text);
}

void CVariable::SetName(const CBetterString& name)
{
    itsName = name;
    // The list must drop its name index and recheck its order before dependents hear of the new
    // name and look it up.
    if (itsList)
        itsList->VariableRenamed(this);
    BroadcastChange(kVariableRenamed, this);
}

const char* CVariable::GetType() const
{
    return "CVariable";
}

void CVariable::SetList(CVariableList* list)
{
    if (list == itsList)
        return;
    itsList = list;
    BroadcastChange(kVariableListChanged, this);
}

void CVariable::GetForDisplay(CBetterString& text) const
{
    text = kOpenQuote;
    text += GetAsCString();
    text += kCloseQuote;
}

double CVariable::GetAsDouble() const
{
    // Only float precision survives here; a kind that holds more must override this.
    return GetAsFloat();
}

short CVariable::GetOperatorStrTable() const
{
    return -1;
}

short CVariable::GetOperatorInsertStrTable() const
{
    return -1;
}

void CVariable::AppendOperatorsToList(CStringTable* names, CStringTable* inserts) const
{
    if (!names || GetOperatorStrTable() < 0)
        return;
    CStringTable operators(GetOperatorStrTable());
    CStringTable insertions(GetOperatorInsertStrTable());
    const long count = operators.GetNumItems();
    for (long index = 1; index <= count; ++index) {
        CBetterString* name = operators.NthItem(index);
        if (names->FindString(name))
            continue;
        names->Add(new CBetterString(*name));
        // With 3 names and 2 insertion texts, the third name still gets an entry, so equal indexes
        // go on matching.
        if (inserts)
            inserts->Add(new CBetterString(index <= insertions.GetNumItems() ? *insertions.NthItem(index) : ""));
    }
}

CVariable* CVariable::CloneVariable() const
{
    return nullptr;
}

CVariable* CVariable::CloneVariable(const CVariable& variable)
{
    CVariable* newVar = variable.CloneVariable();
    QX_ASSERT(newVar);
    return newVar;
}

short CVariable::ProcessOperatorString(CBetterString& text)
{
    // "abs(…)" gives 4 and leaves "abs()". Without a mark, find gives npos, which turns into -1
    // and fails the test, so "abs" also gives 4, its length plus 1.
    const long position = long(text.View().find(kInsertionMark));
    if (position > 0) {
        std::string rest(text.View());
        rest.erase(size_t(position), 1);
        text = rest.c_str();
        return short(position);
    }
    return short(text.length() + 1);
}

void CVariable::SetOutputLock(const CBetterString& holder)
{
    itsOutputLock = 1;
    itsLockHolder = holder;
}

void CVariable::ClearOutputLock()
{
    itsOutputLock = 0;
    itsLockHolder = "";
}

void CVariable::PutTo(CStream& stream)
{
    const unsigned char version = sObjectFileVer;
    stream << version;
    itsName.PutTo(stream);
    stream << itsOwner;
    if (version >= 2)
        stream << itsAttribute;
}

void CVariable::GetFrom(CStream& stream)
{
    unsigned char version;
    stream >> version;
    if (version > sObjectFileVer)
        Failure(kObjectStreamFailure, 0);
    itsName.GetFrom(stream);
    stream >> itsOwner;
    if (version >= 2)
        stream >> itsAttribute;
    else
        itsAttribute = 1;
    // The lock is not in the stream, so a variable starts unlocked after reading.
    ClearOutputLock();
}

Boolean MenuContainsStr(MenuRef menu, const CBetterString& text)
{
    if (!menu)
        return false;
    for (short item = CountMenuItems(menu); item >= 1; --item) {
        Str255 itemText;
        GetMenuItemText(menu, item, itemText);
        if (CBetterString(itemText) == text)
            return true;
    }
    return false;
}
