/*
 * Keeps two hash tables over the same variables, one keyed by the exact bytes of a name and one by
 * the name without blanks. Insert and Erase update both tables, while Find consults just one. When
 * an erased variable does not match the tables, Erase empties the index, and its owner has to fill
 * it and mark it built again.
 */
#include "foundation/CVariableNameIndex.h"

#include "foundation/CVariable.h"

std::string CVariableNameIndex::BareName(const CBetterString& name)
{
    CBetterString bare(name);
    bare.RemoveWhiteSpace(false);
    return std::string(bare.View());
}

CVariableNameIndex::Answer CVariableNameIndex::Find(const CBetterString& name, bool loose, CVariable*& found) const
{
    found = nullptr;
    const Table& table = loose ? bareNames : exactNames;
    auto holders = table.find(loose ? BareName(name) : std::string(name.View()));
    if (holders == table.end())
        return kNobody;
    if (holders->second.count != 1 || !holders->second.one)
        return kSeveral;
    found = holders->second.one;
    return kOne;
}

void CVariableNameIndex::Add(Table& table, const std::string& key, CVariable* variable)
{
    auto [holders, added] = table.try_emplace(key, Holders { variable, 1 });
    if (!added) {
        holders->second.one = nullptr;
        ++holders->second.count;
    }
}

bool CVariableNameIndex::Take(Table& table, const std::string& key, const CVariable* variable)
{
    auto holders = table.find(key);
    if (holders == table.end())
        return false;
    Holders& entry = holders->second;
    if (entry.count == 1) {
        // A count of 1 with no known variable is accepted on the name alone: when A and B share a
        // name and A has been taken, taking B arrives here.
        if (entry.one && entry.one != variable)
            return false;
        table.erase(holders);
        return true;
    }
    --entry.count;
    // Which of the others is left is not known.
    entry.one = nullptr;
    return true;
}

void CVariableNameIndex::Insert(CVariable* variable)
{
    if (!variable) {
        // A null has no name but still counts, so that Holds can match the length of a list that
        // contains nulls.
        ++indexed;
        return;
    }
    Add(exactNames, std::string(variable->GetName().View()), variable);
    Add(bareNames, BareName(variable->GetName()), variable);
    ++indexed;
}

void CVariableNameIndex::Erase(const CVariable* variable)
{
    // The keys come from the present name, so a variable has to be erased before it is renamed.
    bool known = !variable
        || (Take(exactNames, std::string(variable->GetName().View()), variable)
            && Take(bareNames, BareName(variable->GetName()), variable));
    if (!known) {
        Clear();
        return;
    }
    --indexed;
}

void CVariableNameIndex::Clear()
{
    exactNames.clear();
    bareNames.clear();
    indexed = 0;
    built = false;
}
