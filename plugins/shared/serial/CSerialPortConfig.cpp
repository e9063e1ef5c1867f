/*
 * Plain storage for a line's settings: a setter replaces one field and touches no port. A change
 * takes effect once the object is handed to a port, whose SetConfig copies it and calls
 * ConfigChanged.
 */
#include "shared/serial/CSerialPortConfig.h"

void CSerialPortConfig::SetBaudRate(TBaudRate rate)
{
    itsBaudRate = rate;
}

void CSerialPortConfig::SetParity(TParity parity)
{
    itsParity = parity;
}

void CSerialPortConfig::SetStopBits(TStopBits stopBits)
{
    itsStopBits = stopBits;
}

void CSerialPortConfig::SetDataBits(TDataBits dataBits)
{
    // A code, not a count: eight data bits are stored as 3.
    itsDataBits = dataBits;
}

void CSerialPortConfig::SetHandshake(THandshake handshake)
{
    itsHandshake = handshake;
}

CSerialPortConfig::TBaudRate CSerialPortConfig::GetBaudRate() const
{
    return itsBaudRate;
}

CSerialPortConfig::TParity CSerialPortConfig::GetParity() const
{
    return itsParity;
}

CSerialPortConfig::TStopBits CSerialPortConfig::GetStopBits() const
{
    return itsStopBits;
}

CSerialPortConfig::TDataBits CSerialPortConfig::GetDataBits() const
{
    return itsDataBits;
}

CSerialPortConfig::THandshake CSerialPortConfig::GetHandshake() const
{
    return itsHandshake;
}
