/*
 * Turns the stored port assignments into bytes and back. Encode and ReadEntry have to name the
 * same fields in the same order, since nothing in the bytes marks where a field begins. Decode
 * gives either a whole record or none: a failure in one entry discards those read before it.
 */
#include "SerialPrefsRecord.h"

#include "toolbox/base/BigEndianReader.h"
#include "toolbox/base/BigEndianWriter.h"

#include <cstring>

namespace {

enum : size_t { kReservedAfterConfig = 5 * 4, kReservedAfterPort = 4 * 4 };
// The smallest entry: identity, two empty strings, five settings and the reserved words.
constexpr size_t kSmallestEntry = 4 + 4 + 1 + 5 * 4 + kReservedAfterConfig + 1 + kReservedAfterPort;

void WriteString(toolbox::BigEndianWriter& out, const std::string& text)
{
    // A string ends at its first 0 byte, as it will when read.
    out.Bytes(text.c_str(), std::strlen(text.c_str()));
    out.Byte(0);
}

// False means the bytes ran out before the closing 0 byte; an empty string is a lone 0 byte and
// succeeds.
bool ReadString(toolbox::BigEndianReader& in, std::string& text)
{
    text.clear();
    while (in.Remaining() > 0) {
        char c = char(in.Byte());
        if (c == 0)
            return true;
        text += c;
    }
    return false;
}

bool ReadEntry(toolbox::BigEndianReader& in, SerialPrefsEntry& entry)
{
    entry.signature = in.Long();
    entry.index = SInt32(in.Long());
    if (!ReadString(in, entry.name))
        return false;
    // The codes are taken over without a range check, so a config read here can hold values no
    // pop-up offers.
    entry.config.SetBaudRate(SInt32(in.Long()));
    entry.config.SetParity(CSerialPortConfig::TParity(in.Long()));
    entry.config.SetStopBits(CSerialPortConfig::TStopBits(in.Long()));
    entry.config.SetDataBits(CSerialPortConfig::TDataBits(in.Long()));
    entry.config.SetHandshake(CSerialPortConfig::THandshake(in.Long()));
    in.Skip(kReservedAfterConfig);
    if (!ReadString(in, entry.portName))
        return false;
    in.Skip(kReservedAfterPort);
    // Only the strings are checked as they are read; the numbers and skipped words rely on this
    // one test.
    return in.Ok();
}

} // namespace

// A record without entries takes 5 bytes: the flag and a count of 0.
std::vector<UInt8> SerialPrefsRecord::Encode() const
{
    std::vector<UInt8> bytes;
    toolbox::BigEndianWriter out(bytes);
    out.Byte(showAll ? 1 : 0);
    out.Long(UInt32(entries.size()));
    for (const SerialPrefsEntry& entry : entries) {
        out.Long(entry.signature);
        out.Long(UInt32(entry.index));
        WriteString(out, entry.name);
        out.Long(UInt32(entry.config.GetBaudRate()));
        out.Long(UInt32(entry.config.GetParity()));
        out.Long(UInt32(entry.config.GetStopBits()));
        out.Long(UInt32(entry.config.GetDataBits()));
        out.Long(UInt32(entry.config.GetHandshake()));
        out.Zeros(kReservedAfterConfig);
        WriteString(out, entry.portName);
        out.Zeros(kReservedAfterPort);
    }
    return bytes;
}

std::optional<SerialPrefsRecord> SerialPrefsRecord::Decode(const UInt8* bytes, size_t length)
{
    toolbox::BigEndianReader in(bytes, length);
    SerialPrefsRecord record;
    record.showAll = in.Byte() != 0;
    // The smallest entry is 66 bytes, so with 131 bytes remaining a count of 2 is refused, as 131
    // / 66 is 1. Dividing avoids the overflow that multiplying a huge count could bring.
    UInt32 count = in.Long();
    // A count the record cannot hold is damage, not a reason to reserve gigabytes.
    if (!in.Ok() || count > in.Remaining() / kSmallestEntry)
        return std::nullopt;
    for (UInt32 n = 0; n < count; ++n) {
        SerialPrefsEntry entry;
        if (!ReadEntry(in, entry))
            return std::nullopt;
        record.entries.push_back(entry);
    }
    return record;
}
