/*
 * Loads a firmware image into checked records and finds the copy in the bundle. Read collects the
 * records in a local list and hands them to itsRecords only when it meets the end record, so a
 * failed Read leaves none behind.
 */
#include "shared/devices/CZephraFirmware.h"

#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <iterator>

namespace {

constexpr const char* kImageName = "zephra-firmware.bin";

uint32_t Word(const uint8_t* bytes)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

} // namespace

bool CZephraFirmware::Read(const std::string& path, std::string& reason)
{
    itsRecords.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = "cannot be read";
        return false;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<Record> records;
    for (size_t at = 0; at + kRecordSize <= bytes.size() && records.size() < kMostRecords; at += kRecordSize) {
        const uint8_t* record = bytes.data() + at;
        // The type is tested first, so the end record's own length and address are not checked.
        if (Word(record + 8) != 0) {
            itsRecords = std::move(records);
            return true;
        }
        const uint32_t length = Word(record) & 0xFFFF;
        const uint32_t address = Word(record + 4) & 0xFFFF;
        // The last byte must lie in program memory: 8 bytes at 0xFFF8 end exactly at 0x10000 and
        // pass, 9 are refused.
        if (length < 1 || length > kMostData || address + length > kProgramMemory) {
            reason = "holds a record no controller takes";
            return false;
        }
        records.push_back(Record { uint16_t(address), std::vector<uint8_t>(record + 12, record + 12 + length) });
    }
    reason = "has no end";
    return false;
}

std::string CZephraFirmware::BundledPath()
{
    Dl_info info {};
    // Looking up this function's own address finds the module it is linked into, which need not be
    // the program's executable.
    if (dladdr(reinterpret_cast<void*>(&CZephraFirmware::BundledPath), &info) == 0 || !info.dli_fname)
        return kImageName;
    std::string executable = info.dli_fname;
    // <bundle>/Contents/MacOS/<executable> -> <bundle>/Contents/Resources/<image>
    const size_t folder = executable.rfind("/MacOS/");
    if (folder == std::string::npos)
        return kImageName;
    return executable.substr(0, folder) + "/Resources/" + kImageName;
}
