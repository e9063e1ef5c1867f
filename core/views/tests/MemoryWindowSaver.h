#pragma once

// A window saver for tests that keeps its records in memory instead of a resource file or the preferences.

#include "toolbox/storage/MacMemory.h"
#include "views/CGenericWindowSaver.h"

#include <algorithm>
#include <map>
#include <string>

class MemoryWindowSaver : public CGenericWindowSaver {
public:
    OSErr SaveData(Handle record, short id) override
    {
        records[id] = std::string(*record, size_t(GetHandleSize(record)));
        DisposeHandle(record);
        return noErr;
    }
    Handle RestoreData(short id) override
    {
        auto found = records.find(id);
        if (found == records.end())
            return nullptr;
        Handle record = NewHandle(Size(found->second.size()));
        std::copy(found->second.begin(), found->second.end(), *record);
        return record;
    }

    std::map<short, std::string> records;
};
