/*
 * Each discovered entry becomes a heap-allocated port built from its name and path; constructing
 * one opens no device.
 */
#include "CIOKitSerialPortManager.h"

#include "CIOKitSerialPort.h"
#include "devices/SerialPortDiscovery.h"

void CIOKitSerialPortManager::FindPorts()
{
    for (const devices::SerialPortEntry& entry : devices::FindSerialPorts())
        AddPort(new CIOKitSerialPort(entry.name.c_str(), entry.path.c_str()));
}

bool CIOKitSerialPortManager::IsAvailable()
{
    return true;
}
