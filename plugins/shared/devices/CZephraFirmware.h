#pragma once

// The controller's firmware image as the maker supplies it: a table of 28-byte records in the machine's byte order,
// each a length (1 to 16 data bytes), a load address in program memory and a type (0 data; any other value ends
// the image), then 16 bytes of which the first length are loaded. The image is read whole and checked before a
// byte of it goes to the controller: a file that is missing, cut short or holds records no controller could take
// is refused.

#include <cstdint>
#include <string>
#include <vector>

class CZephraFirmware {
public:
    enum : size_t { kRecordSize = 28, kMostData = 16, kMostRecords = 4096 };
    enum : uint32_t { kProgramMemory = 0x10000 };

    struct Record {
        uint16_t address;
        std::vector<uint8_t> data;
    };

    // Reads and checks the file; false, with the reason, when it cannot be used.
    bool Read(const std::string& path, std::string& reason);

    const std::vector<Record>& Records() const { return itsRecords; }

    // Where the bundle whose code holds this class keeps the image: its Resources folder.
    static std::string BundledPath();

private:
    std::vector<Record> itsRecords;
};
