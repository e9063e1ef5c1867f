/*
 * Resets a controller through the derived class's port counts and writes alone, folding their
 * results into one answer: 0, 5, 7 gives 5.
 */
#include "shared/devices/CZephra2Device.h"

CZephra2Device::~CZephra2Device() = default;

long CZephra2Device::ResetPorts()
{
    long first = 0;
    const auto keep = [&first](long result) {
        if (first == 0)
            first = result;
    };
    for (UInt32 port = 0; port < GetTTLPortCount(); ++port) {
        keep(SetTTLDirection(port, kOutput));
        keep(WriteTTLPort(port, 0));
    }
    for (UInt32 port = 0; port < GetDACPortCount(); ++port)
        keep(WriteDAC(port, 0.0));
    return first;
}
