#pragma once

// Every task a user can put in a list: the task objects registered with the runner, and the numbered tasks of the
// modules that serve tasks themselves, which the runner knows from its own table ('STR#' kCatalogue, one task a
// string: "SIGN number panel name", the panel being the module's 'DITL' of the task's set-up panel, 0 for none).
// Tasks are in the order of their module's name, then of the table or of registration.

#include "toolbox/base/MacTypes.h"

#include <string>
#include <vector>

class CTaskRunner;
class MAutomatorTask;

class CTaskCatalogue {
public:
    struct Entry {
        std::string module; // the module's name as the user sees it
        std::string name;
        MAutomatorTask* task = nullptr; // null for a numbered task of a module
        OSType signature = 0;
        long number = 0;
        short panel = 0;
    };

    // The registered task objects and the table's tasks whose module is installed (installed tells).
    void Gather(const CTaskRunner& runner, short catalogueID, bool (*installed)(OSType signature));
    const std::vector<Entry>& Entries() const { return itsEntries; }
    // The table's entry of a numbered task, or null.
    const Entry* Find(OSType signature, long number) const;
    // Reads one string of the table; false for one that is not of its form.
    static bool ReadEntry(const std::string& text, Entry& entry);

private:
    std::vector<Entry> itsEntries;
};
