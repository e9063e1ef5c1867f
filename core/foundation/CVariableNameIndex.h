#pragma once

// Which variables of a list carry each name, byte for byte and with blanks removed, so that a long list finds a
// name without comparing it with every variable. The index knows how many variables carry a name but not their
// order: it names the variable only when one alone carries the name, and the list scans when several do.

#include <string>
#include <unordered_map>

class CBetterString;
class CVariable;

class CVariableNameIndex {
public:
    enum Answer {
        kNobody, // no variable carries the name
        kOne, // exactly one does: found
        kSeveral // several do (or the one left is not known): only a scan finds the first
    };

    // The variables of the name, compared byte for byte, or, when loose, once blanks are removed from both.
    Answer Find(const CBetterString& name, bool loose, CVariable*& found) const;
    void Insert(CVariable* variable);
    // A variable the index does not hold leaves it empty, not built.
    void Erase(const CVariable* variable);
    void Clear();
    // Built and holding exactly count variables.
    bool Holds(long count) const { return built && indexed == count; }
    bool IsBuilt() const { return built; }
    void MarkBuilt() { built = true; }

    // The name with its blanks removed, as the loose comparison sees it.
    static std::string BareName(const CBetterString& name);

private:
    struct Holders {
        CVariable* one; // null unless count is 1 and it is known
        long count;
    };
    typedef std::unordered_map<std::string, Holders> Table;

    static void Add(Table& table, const std::string& key, CVariable* variable);
    static bool Take(Table& table, const std::string& key, const CVariable* variable);

    Table exactNames;
    Table bareNames;
    long indexed = 0;
    bool built = false;
};
