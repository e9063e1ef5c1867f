#pragma once

// The port manager over the system's serial lines: the ports are those the device discovery lists, found once
// when the server starts.

#include "CSerialPortManager.h"

class CIOKitSerialPortManager : public CSerialPortManager {
public:
    void FindPorts() override;
    static bool IsAvailable();
};
