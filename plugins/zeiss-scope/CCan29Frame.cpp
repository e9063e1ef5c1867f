/*
 * Writes outgoing frames byte by byte: Begin lays down the start and header, and the two builders
 * add what follows and close the frame. Start, addresses and end are pushed bare; the rest goes
 * through Put.
 */
#include "CCan29Frame.h"

#include "foundation/FailureReporting.h"

void CCan29Frame::Put(std::vector<UInt8>& frame, UInt8 byte)
{
    if (NeedsStuffing(byte))
        frame.push_back(kDLE);
    frame.push_back(byte);
}

void CCan29Frame::Begin(std::vector<UInt8>& frame, UInt8 address, UInt8 length, const Header& header)
{
    frame.clear();
    frame.push_back(kDLE);
    frame.push_back(kSTX);
    frame.push_back(address);
    frame.push_back(kOwnAddress);
    for (UInt8 byte : { length, header.messageClass, header.command, UInt8(kMarker), header.subCommand })
        Put(frame, byte);
}

void CCan29Frame::BuildLong(
    std::vector<UInt8>& frame, UInt8 address, const Header& header, UInt8 device, const UInt8* data, size_t size)
{
    QX_ASSERT(size <= kMaxDataSize);
    // The 3 counts the 0x99, the sub-command and the device: 13 data bytes give 16, which is 0x10
    // and itself goes out doubled.
    Begin(frame, address, UInt8(size + 3), header);
    Put(frame, device);
    for (size_t n = 0; n < size; ++n)
        Put(frame, data[n]);
    frame.push_back(kDLE);
    frame.push_back(kETX);
}

void CCan29Frame::BuildShort(std::vector<UInt8>& frame, UInt8 address, const Header& header)
{
    Begin(frame, address, 2, header);
    frame.push_back(kDLE);
    frame.push_back(kETX);
}
