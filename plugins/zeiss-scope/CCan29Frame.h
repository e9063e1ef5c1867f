#pragma once

// The frames of the AxioImager's CAN29 messages on its serial line: DLE STX, the stand's address and ours, then the
// length, class, command, 0x99, sub-command, the device byte when there is one and the data, then DLE ETX. Every byte
// after the two address bytes is stuffed: a 0x10 or 0x0D goes out as 0x10 followed by itself. The length counts the
// unstuffed bytes from the 0x99 to the end of the data.

#include "toolbox/base/MacTypes.h"

#include <cstddef>
#include <vector>

class CCan29Frame {
public:
    enum : UInt8 { kDLE = 0x10, kSTX = 0x02, kETX = 0x03, kCR = 0x0D, kMarker = 0x99 };
    enum : UInt8 { kZ1Address = 0x19, kA1Address = 0x1B, kOwnAddress = 0x11 };
    // A frame must fit the stand's 8-bit frame length.
    enum : size_t { kMaxDataSize = 240 };

    struct Header {
        UInt8 messageClass;
        UInt8 command;
        UInt8 subCommand;
    };

    // The long form: the device byte and the data follow the sub-command. The data must fit a frame.
    static void BuildLong(
        std::vector<UInt8>& frame, UInt8 address, const Header& header, UInt8 device, const UInt8* data, size_t size);
    // The short form: no device byte and no data.
    static void BuildShort(std::vector<UInt8>& frame, UInt8 address, const Header& header);
    static bool NeedsStuffing(UInt8 byte) { return byte == kDLE || byte == kCR; }

private:
    static void Put(std::vector<UInt8>& frame, UInt8 byte);
    static void Begin(std::vector<UInt8>& frame, UInt8 address, UInt8 length, const Header& header);
};
