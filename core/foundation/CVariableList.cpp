/*
 * Keeps variables sorted by name, finds them by name through a chain of lists, and stores them in
 * two stream forms. Add picks the place by halving while inNameOrder holds, and by a scan
 * otherwise. Store, DeleteItem, MoveItemToIndex, Swap and VariableRenamed keep that flag and the
 * name index in step with the array, so a change that went round them would spoil later look-ups.
 * Before the list deletes a variable, it clears the variable's pointer back to the list, so that
 * the destructor does not search the array again.
 */
#include "foundation/CVariableList.h"

#include "foundation/CCollaboratorList.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CStream.h"
#include "foundation/CStringTable.h"
#include "foundation/CStringVariable.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/TextUtils.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

// PutTo writes this version and GetFrom refuses a higher one.
const unsigned char kVariableListVersion = 1;
// Minimal forms of documents from this format version on carry each variable's attribute.
const long kFirstFormatWithAttributes = 1024;
enum { kClassNameLimit = 255 };
// Lists up to this length are scanned for a name: an index would cost more than it saves.
const long kLongestScanned = 16;

// The name with its ASCII letters in capitals: the key of the list's order.
std::string OrderKey(const CBetterString& name)
{
    // "gain" and "Gain" share the key "GAIN", so they stand side by side in the order they were
    // added. Bytes outside a to z stay as they are.
    std::string key(name.View());
    for (char& c : key) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return key;
}

short CompareKeys(const std::string& a, const std::string& b)
{
    // CompareText takes 16-bit lengths. The cap at 32767 keeps a longer key from turning into a
    // negative length; bytes beyond it do not count in the order.
    const auto shortLength = [](const std::string& key) { return short(std::min<size_t>(key.size(), 0x7FFF)); };
    return CompareText(a.data(), b.data(), shortLength(a), shortLength(b), nullptr);
}

bool PassesFilter(const CVariable* variable, const CBetterString& filter)
{
    // The type name is looked for inside the filter, not the other way round, so one filter can
    // name several types.
    return filter.length() == 0 || filter.Contains(CBetterString(variable->GetType()));
}

bool IsNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '['
        || c == ']';
}

// A new variable of the registered class of that name; null when no variable class is registered under it.
CVariable* NewVariableOfClass(const char* className)
{
    const TCL_CClassInfo* record = TCL_CClassInfo::Find(className);
    // Class names come from streams and callers, so a registered class that is no variable must be
    // turned away before its factory runs.
    if (!record || !ClassDerivesFrom(*record->type, typeid(CVariable)))
        return nullptr;
    void* object = record->factory();
    FailIfNull(object);
    // The factory answers an untyped pointer to the whole object. AdjustToClass finds its
    // CVariable part, which a plain cast from void* would miss if that part did not stand first.
    return static_cast<CVariable*>(AdjustToClass(object, *record->type, typeid(CVariable)));
}

} // namespace

CVariableList::CVariableList()
    : itsNextList(nullptr)
{
}

CVariableList::CVariableList(const CVariableList& other)
    : CPtrArray<CVariable>()
    , itsNextList(nullptr)
{
    *this = other;
}

CVariableList& CVariableList::operator=(const CVariableList& other)
{
    // Without this test, a list assigned to itself would delete the variables it is about to copy.
    if (&other == this)
        return *this;
    itsNextList = nullptr;
    DisposeItemsSafely();
    const long count = other.GetNumItems();
    for (long index = 1; index <= count; ++index) {
        CVariable* copy = CVariable::CloneVariable(*other.NthItem(index));
        copy->SetList(this);
        Add(copy);
    }
    // The next list is shared, not copied, and this class never deletes it. It is set last, so a
    // copy that fails midway leaves no next list.
    itsNextList = other.itsNextList;
    return *this;
}

CVariableList::~CVariableList()
{
    const long count = GetNumItems();
    for (long index = 1; index <= count; ++index) {
        // A variable left with a pointer to this list would call Remove on a dead list from its
        // own destructor. One that names another list keeps that link.
        if (CVariable* variable = NthItem(index); variable && variable->GetList() == this)
            variable->SetList(nullptr);
    }
}

CVariable* CVariableList::FindByName(const CBetterString& name, Boolean loose) const
{
    if (GetNumItems() <= kLongestScanned)
        return ScanForName(name, loose);
    CVariable* found = nullptr;
    switch (Names().Find(name, loose, found)) {
    case CVariableNameIndex::kNobody:
        return nullptr;
    case CVariableNameIndex::kOne:
        // The index may hold an outdated name, so its answer is checked against the variable's
        // present name before it is used.
        if (found->GetName() == name
            || (loose && CVariableNameIndex::BareName(found->GetName()) == CVariableNameIndex::BareName(name)))
            return found;
        // Renamed without the list hearing of it.
        itsNames.Clear();
        break;
    // The index does not tell which of several comes first in the list; the scan below does.
    case CVariableNameIndex::kSeveral:
        break;
    }
    return ScanForName(name, loose);
}

CVariable* CVariableList::ScanForName(const CBetterString& name, Boolean loose) const
{
    CBetterString bare(name);
    if (loose)
        bare.RemoveWhiteSpace(false);
    const long count = GetNumItems();
    for (long index = 1; index <= count; ++index) {
        CVariable* variable = NthItem(index);
        if (!variable)
            continue;
        if (variable->GetName() == name)
            return variable;
        // Both tests run on each variable in turn, so in a loose search an earlier variable that
        // matches only without blanks wins over a later exact match.
        if (loose) {
            CBetterString other(variable->GetName());
            other.RemoveWhiteSpace(false);
            if (other == bare)
                return variable;
        }
    }
    return nullptr;
}

const CVariableNameIndex& CVariableList::Names() const
{
    const long count = GetNumItems();
    // Because itsNames is mutable, a const look-up can rebuild it here. It is marked as built only
    // after every variable is in.
    if (!itsNames.Holds(count)) {
        itsNames.Clear();
        for (long index = 1; index <= count; ++index)
            itsNames.Insert(NthItem(index));
        itsNames.MarkBuilt();
    }
    return itsNames;
}

CVariable* CVariableList::GlobalFindByName(const CBetterString& name, Boolean loose) const
{
    // A match in a nearer list hides those further on, even when it is only a loose match and a
    // later list has the exact name.
    for (const CVariableList* list = this; list; list = list->itsNextList) {
        if (CVariable* variable = list->FindByName(name, loose))
            return variable;
    }
    return nullptr;
}

Boolean CVariableList::GlobalIncludes(const CVariable* variable) const
{
    for (const CVariableList* list = this; list; list = list->itsNextList) {
        if (list->Includes(variable))
            return true;
    }
    return false;
}

void CVariableList::AppendVarList(CVariableList* list)
{
    // The walk starts at list itself, so a list cannot follow itself either. With A followed by B,
    // appending A to B reaches B on the second step and fails. Null passes and ends the chain
    // here.
    for (const CVariableList* next = list; next; next = next->itsNextList) {
        if (next == this)
            Failure(paramErr, 0);
    }
    // Replaces the former next list; it does not go to the end of the chain.
    itsNextList = list;
}

void CVariableList::Add(CVariable* variable)
{
    FailIfNull(variable);
    // One variable or none is in order by itself. This is the only place where a flag lost to a
    // move, swap or rename is regained, and it must precede InsertionIndex, which reads it.
    if (GetNumItems() <= 1)
        inNameOrder = true;
    InsertAtIndex(variable, InsertionIndex(OrderKey(variable->GetName())));
    // SetList broadcasts before the list becomes a dependent through DependUpon, so a variable
    // that is new to it does not report its own joining back.
    variable->SetList(this);
    DependUpon(variable);
}

long CVariableList::InsertionIndex(const std::string& key) const
{
    const long count = GetNumItems();
    // The halving below needs sorted items without null slots. InOrderAt clears the flag for a
    // null item, so the ordered path may use NthItem without a test.
    if (!inNameOrder) {
        for (long at = 1; at <= count; ++at) {
            CVariable* item = NthItem(at);
            if (item && CompareKeys(OrderKey(item->GetName()), key) > 0)
                return at;
        }
        return count + 1;
    }
    // Variables read from a stream or made in a loop mostly come in name order: they go after the last.
    if (count == 0 || CompareKeys(OrderKey(NthItem(count)->GetName()), key) <= 0)
        return count + 1;
    // The last key is known to be greater here, so the answer lies within 1 to count. For key C
    // among A, C, C, E, low goes from 1 to 3 to 4, and the new C lands after both equal ones,
    // before E.
    long low = 1;
    long high = count;
    while (low < high) {
        const long middle = low + (high - low) / 2;
        if (CompareKeys(OrderKey(NthItem(middle)->GetName()), key) > 0)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

bool CVariableList::InOrderAt(long index) const
{
    const CVariable* item = NthItem(index);
    if (!item)
        return false;
    // Checking the two neighbours is enough, since the flag already vouches for the rest of the
    // list. Equal keys count as in order.
    const std::string key = OrderKey(item->GetName());
    if (index > 1) {
        const CVariable* before = NthItem(index - 1);
        if (!before || CompareKeys(OrderKey(before->GetName()), key) > 0)
            return false;
    }
    if (index < GetNumItems()) {
        const CVariable* after = NthItem(index + 1);
        if (!after || CompareKeys(key, OrderKey(after->GetName())) > 0)
            return false;
    }
    return true;
}

void CVariableList::Store(void* item, long index)
{
    // Both the slot's state and its old occupant must be read before the base class overwrites
    // them. A slot just opened holds no variable of its own to erase from the index.
    const bool joining = IsOpenedSlot(index);
    if (itsNames.IsBuilt() && !joining)
        itsNames.Erase(NthItem(index));
    CPtrArray<CVariable>::Store(item, index);
    if (itsNames.IsBuilt())
        itsNames.Insert(static_cast<CVariable*>(item));
    // The flag can only be lost here, never regained.
    inNameOrder = inNameOrder && InOrderAt(index);
}

void CVariableList::DeleteItem(long index)
{
    // The index entry goes first, while NthItem can still reach the variable. Taking one out
    // leaves the others in order, so the flag stays.
    if (itsNames.IsBuilt() && !GetLockChanges() && index >= 1 && index <= GetNumItems())
        itsNames.Erase(NthItem(index));
    CPtrArray<CVariable>::DeleteItem(index);
}

void CVariableList::MoveItemToIndex(long fromIndex, long toIndex)
{
    // Any real move gives up the flag, even one that happens to keep the order. The name index
    // stays valid, as it does not depend on positions.
    if (fromIndex != toIndex)
        inNameOrder = false;
    CPtrArray<CVariable>::MoveItemToIndex(fromIndex, toIndex);
}

void CVariableList::Swap(long index1, long index2)
{
    if (index1 != index2)
        inNameOrder = false;
    CPtrArray<CVariable>::Swap(index1, index2);
}

void CVariableList::VariableRenamed(CVariable* variable)
{
    // The old name is already gone from the variable, so its single entry can no longer be looked
    // up and the whole index is dropped.
    itsNames.Clear();
    const long offset = Offset(variable);
    // Offset counts from 0 and is negative for a variable not in the list, while InOrderAt counts
    // from 1.
    if (offset >= 0)
        inNameOrder = inNameOrder && InOrderAt(offset + 1);
}

void CVariableList::AddOrReplace(CVariable* variable)
{
    FailIfNull(variable);
    // The match is byte for byte, so "gain" does not replace "Gain"; both stay.
    CVariable* old = FindByName(variable->GetName(), false);
    // Going on with the same object would delete the variable just passed in.
    if (old == variable)
        return;
    if (!old) {
        Add(variable);
        return;
    }
    const long index = Offset(old) + 1;
    SetArrayItem(variable, index);
    // Its slot already holds the new variable, so the old one must not try to leave the list from
    // its destructor.
    old->SetList(nullptr);
    delete old;
    variable->SetList(this);
    DependUpon(variable);
}

void CVariableList::AppendToMenu(MenuRef menu, const CBetterString& filter, CPtrArray<CVariable>* out) const
{
    CStringTable table;
    AppendToList(&table, filter, out);
    table.AppendToMenu(menu);
}

void CVariableList::AppendToList(CStringTable* table, const CBetterString& filter, CPtrArray<CVariable>* out) const
{
    const long count = GetNumItems();
    for (long index = 1; index <= count; ++index) {
        CVariable* variable = NthItem(index);
        if (!variable || !PassesFilter(variable, filter))
            continue;
        auto* entry = new CBetterString(variable->GetName());
        *entry += " (";
        *entry += variable->GetType();
        *entry += ")";
        // Entry and variable are added in pairs, so a table and an out that both start empty stay
        // parallel.
        table->Add(entry);
        if (out)
            out->Add(variable);
    }
}

long CVariableList::FilterByType(const CBetterString& filter, CPtrArray<CVariable>* out) const
{
    long passed = 0;
    const long count = GetNumItems();
    for (long index = 1; index <= count; ++index) {
        CVariable* variable = NthItem(index);
        if (!variable || !PassesFilter(variable, filter))
            continue;
        ++passed;
        if (out)
            out->Add(variable);
    }
    return passed;
}

void CVariableList::SaveMinimal(CStream& stream) const
{
    const long count = GetNumItems();
    stream << SInt32(count);
    for (long index = 1; index <= count; ++index) {
        CVariable* variable = NthItem(index);
        // The dynamic class is written, which RestoreMinimal looks up to make the variable again.
        // The value is not stored.
        stream.PutClassName(typeid(*variable).name());
        CBetterString(variable->GetName()).PutTo(stream);
        // Written in every case, so this form must be read back with a format version of 1024 or
        // more, or the reader would lose its place.
        stream << SInt16(variable->GetAttribute());
    }
}

void CVariableList::RestoreMinimal(CStream& stream, long formatVersion)
{
    SInt32 count;
    stream >> count;
    if (count < 0)
        CStream::FailStream(kStreamBadTag);
    std::vector<CVariable*> added;
    // Runs on any exit before Dismiss and deletes what this call added, newest first. Variables
    // that were here earlier stay.
    ScopeGuard takeBack([&] {
        for (auto variable = added.rbegin(); variable != added.rend(); ++variable) {
            if (Includes(*variable))
                DeleteVariableAt(Offset(*variable) + 1);
        }
    });
    for (SInt32 n = 0; n < count; ++n) {
        char className[kClassNameLimit + 1];
        stream.GetClassName(className, kClassNameLimit);
        CBetterString name;
        name.GetFrom(stream);
        SInt16 attribute = 1;
        if (formatVersion >= kFirstFormatWithAttributes)
            stream >> attribute;
        CVariable* variable = NewVariableOfClass(className);
        // Name and attribute have been read by now, so skipping an entry leaves the stream at the
        // start of the next one.
        if (!variable)
            continue;
        // The name must be set before Add, which sorts by it. The variable has no list yet, so no
        // list is told of a rename.
        variable->SetName(name);
        variable->SetAttribute(attribute);
        variable->SetList(this);
        Add(variable);
        added.push_back(variable);
    }
    takeBack.Dismiss();
}

Boolean CVariableList::NameExists(const CBetterString& name) const
{
    return FindByName(name, false) != nullptr;
}

void CVariableList::ChangeType(CVariable* variable, const char* className)
{
    const long index = Offset(variable) + 1;
    // Offset gives a negative number for a variable that is not in this list, which makes the
    // index less than 1.
    if (index < 1)
        return;
    // Owned here until Add, so a failure while the value is copied deletes the new variable and
    // leaves the old one in the list.
    std::unique_ptr<CVariable> changed(NewVariableOfClass(className));
    if (!changed)
        return;
    changed->SetName(variable->GetName());
    changed->SetAttribute(variable->GetAttribute());
    *changed = *variable;
    // The value was copied before this, as variable is deleted here; the caller's pointer to it is
    // dead afterwards.
    DeleteVariableAt(index);
    Add(changed.release());
}

short CVariableList::ValidateName(const CBetterString& name) const
{
    const std::string_view text = name.View();
    // The order of the tests decides the answer: "1 a" reports the bad character, "1a" the digit.
    // The empty case must come first because front needs a character.
    if (text.empty())
        return kVarNameEmpty;
    if (!std::all_of(text.begin(), text.end(), IsNameCharacter))
        return kVarNameBadCharacter;
    if (text.front() >= '0' && text.front() <= '9')
        return kVarNameStartsWithDigit;
    // Only this list is asked, and byte for byte: a name used in a next list, or one that differs
    // in capitals, is accepted.
    if (NameExists(name))
        return kVarNameTaken;
    return 0;
}

void CVariableList::AppendOperatorsToMenu(MenuRef menu, const CBetterString& filter, CStringTable* inserts) const
{
    // This table starts empty, so the caller's inserts matches the new menu items by index only if
    // it starts empty too.
    CStringTable names;
    AppendOperatorsToList(&names, inserts, filter);
    names.AppendToMenu(menu);
}

void CVariableList::AppendOperatorsToList(CStringTable* names, CStringTable* inserts, const CBetterString& filter) const
{
    const long count = GetNumItems();
    for (long index = 1; index <= count; ++index) {
        CVariable* variable = NthItem(index);
        // A second variable of the same kind adds nothing, since names already present are
        // skipped.
        if (variable && PassesFilter(variable, filter))
            variable->AppendOperatorsToList(names, inserts);
    }
}

void CVariableList::DisposeItemsSafely()
{
    CancelVariableDependencies();
    // Going from the end leaves the indexes still to be visited unchanged.
    for (long index = GetNumItems(); index >= 1; --index)
        DeleteVariableAt(index);
}

void CVariableList::CancelVariableDependencies()
{
    // From the end of the providers, so that each one leaves the end of a long array.
    for (long n = itsProviders ? itsProviders->GetNumItems() : 0; n >= 1 && itsProviders; --n) {
        auto* variable = dynamic_cast<CVariable*>(itsProviders->NthItem(n));
        // Providers that are not variables of this list keep their link. The loop tests
        // itsProviders again on every round, in case the last cancel took the array away.
        if (variable && Includes(variable))
            CancelDependency(variable);
    }
}

void CVariableList::DeleteVariableAt(long index)
{
    // Fetched first, as the slot is gone after DeleteItem. A variable that names another list
    // keeps that link, and its destructor then takes it out there.
    CVariable* variable = NthItem(index);
    DeleteItem(index);
    if (variable && variable->GetList() == this)
        variable->SetList(nullptr);
    delete variable;
}

void CVariableList::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // A variable of this list tells it of a new name itself; one that names another list only through this.
    if (auto* variable = dynamic_cast<CVariable*>(provider); reason == kVariableRenamed && variable
        && variable->GetList() != this)
        VariableRenamed(variable);
    // Passed on with the variable still as info, so a dependent of the list learns which value
    // changed without depending on each variable.
    if (reason == kVariableChanged)
        BroadcastChange(reason, info);
    else
        CPtrArray<CVariable>::ProviderChanged(provider, reason, info);
}

void CVariableList::PutTo(CStream& stream)
{
    // The stored count has 16 bits: a longer list would read back short.
    if (GetNumItems() > 0xFFFF)
        CStream::FailStream(kStreamCountTooLarge);
    // Nothing has been written up to here, so a list refused for its length leaves the stream as
    // it was.
    const long count = GetNumItems();
    stream << kVariableListVersion << UInt16(count);
    for (long index = 1; index <= count; ++index)
        PutObject(stream, NthItem(index));
}

void CVariableList::GetFrom(CStream& stream)
{
    // The list is not emptied first: variables read join those already here.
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
            // Set before Add, whose own SetList call then finds nothing to change and sends no
            // broadcast.
            variable->SetList(this);
            Add(variable);
        }
    } catch (...) {
        // Empties the whole list, including variables that were here before the call, and then
        // passes the failure on.
        DisposeItemsSafely();
        throw;
    }
}

TCL_DEFINE_CLASS_INFO(CVariableList)

std::vector<const std::type_info*> CVariableList::StreamedClasses()
{
    return { &typeid(CVariableList), &typeid(CFloatVariable), &typeid(CStringVariable) };
}
