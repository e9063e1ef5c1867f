/*
 * Turns the first open and the last close into the subclass's system calls by counting holders; in
 * between, a lost line can be closed and reopened without the count moving.
 */
#include "shared/serial/CSerialPort.h"

#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"

CSerialPort::CSerialPort() = default;

CSerialPort::~CSerialPort()
{
    // A destructor must not throw: the broken count is logged and the port goes anyway.
    if (openRefCount != 0) {
        try {
            QX_ASSERT(openRefCount == 0);
        } catch (...) {
        }
    }
}

void CSerialPort::OpenDevice()
{
    OpenPortSelf();
    try {
        ConfigChanged();
    } catch (...) {
        ClosePortSelf();
        throw;
    }
}

void CSerialPort::OpenPort()
{
    if (openRefCount == 0)
        OpenDevice();
    ++openRefCount;
}

void CSerialPort::RestoreLine()
{
    if (openRefCount == 0 || !itsLineLost)
        return;
    OpenDevice();
    itsLineLost = false;
}

void CSerialPort::LoseLine()
{
    ClosePortSelf();
    // With no holders there is nothing to restore, so the flag stays false.
    itsLineLost = openRefCount > 0;
}

void CSerialPort::ClosePort()
{
    --openRefCount;
    if (openRefCount < 0) {
        // The guard resets the count even when the assertion throws: a surplus close takes 0 to -1
        // and leaves 0.
        ScopeGuard balance([this] { openRefCount = 0; });
        QX_ASSERT(openRefCount >= 0);
    }
    if (openRefCount == 0) {
        itsLineLost = false;
        ClosePortSelf();
    }
}

void CSerialPort::SetConfig(const CSerialPortConfig& config)
{
    itsConfig = config;
    ConfigChanged();
}
