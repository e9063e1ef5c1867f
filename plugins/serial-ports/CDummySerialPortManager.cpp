/*
 * Reports itself available, yet its search for ports adds nothing.
 */
#include "CDummySerialPortManager.h"

void CDummySerialPortManager::FindPorts()
{
}

bool CDummySerialPortManager::IsAvailable()
{
    return true;
}
