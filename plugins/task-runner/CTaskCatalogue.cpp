/*
 * Builds the list of tasks a user can pick from. Gather empties it, adds the runner's registered
 * task objects, then the strings of a resource that ReadEntry can parse and whose module is
 * installed, and sorts the lot by module name. Find searches the result, so it finds nothing
 * before the first Gather.
 */
#include "task-runner/CTaskCatalogue.h"

#include "foundation/CBetterString.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugIn.h"
#include "task-runner/CTaskRunner.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <algorithm>
#include <sstream>

bool CTaskCatalogue::ReadEntry(const std::string& text, Entry& entry)
{
    std::istringstream words(text);
    std::string signature;
    entry.name.clear();
    // The signature must be one word of four bytes and is packed first byte highest: "MTSK" gives
    // 0x4D54534B. A false result can leave the entry partly filled.
    if (!(words >> signature >> entry.number >> entry.panel) || signature.size() != 4)
        return false;
    entry.signature = 0;
    for (unsigned char c : signature)
        entry.signature = entry.signature << 8 | c;
    std::getline(words >> std::ws, entry.name);
    return !entry.name.empty();
}

void CTaskCatalogue::Gather(const CTaskRunner& runner, short catalogueID, bool (*installed)(OSType signature))
{
    itsEntries.clear();
    for (const auto& task : runner.Tasks()) {
        Entry entry;
        entry.module = std::string(task->GetModuleName().View());
        entry.name = std::string(task->GetName().View());
        entry.task = task.get();
        entry.signature = task->GetModuleSig();
        entry.number = long(task->GetTaskID());
        itsEntries.push_back(entry);
    }
    Handle strings = GetResource('STR#', catalogueID);
    // The resource starts with a two-byte big-endian count, so bytes 0 and 3 mean 3 strings; a
    // resource that is absent or too short counts as empty.
    const short count = strings && GetHandleSize(strings) >= 2 ? short((*strings)[0] << 8 | UInt8((*strings)[1])) : 0;
    for (short n = 1; n <= count; ++n) {
        Str255 text;
        GetIndString(text, catalogueID, n);
        Entry entry;
        if (!ReadEntry(std::string(reinterpret_cast<const char*>(text + 1), text[0]), entry)
            || !installed(entry.signature))
            continue;
        CPlugIn* plugIn = ApplicationPlugIn(entry.signature);
        entry.module = plugIn ? std::string(plugIn->GetName().View()) : std::string();
        itsEntries.push_back(entry);
    }
    std::stable_sort(
        itsEntries.begin(), itsEntries.end(), [](const Entry& a, const Entry& b) { return a.module < b.module; });
}

// The pointer goes into itsEntries, so it is good only until the next Gather.
const CTaskCatalogue::Entry* CTaskCatalogue::Find(OSType signature, long number) const
{
    for (const Entry& entry : itsEntries)
        if (!entry.task && entry.signature == signature && entry.number == number)
            return &entry;
    return nullptr;
}
