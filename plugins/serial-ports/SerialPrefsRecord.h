#pragma once

// The serial server's stored port assignments ('serl', machine preferences): the show-all flag, then per queue
// its device identity and name, its line settings and the name of its port. Big-endian; strings are their bytes
// and a 0 byte. A short or damaged record reads as none.

#include "shared/serial/CSerialPortConfig.h"
#include "toolbox/base/MacTypes.h"

#include <optional>
#include <string>
#include <vector>

struct SerialPrefsEntry {
    UInt32 signature = 0;
    SInt32 index = 0;
    std::string name;
    CSerialPortConfig config;
    std::string portName;
};

struct SerialPrefsRecord {
    bool showAll = true;
    std::vector<SerialPrefsEntry> entries;

    std::vector<UInt8> Encode() const;
    static std::optional<SerialPrefsRecord> Decode(const UInt8* bytes, size_t length);
};
