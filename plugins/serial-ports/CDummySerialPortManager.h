#pragma once

// The port manager where no serial lines can be found: it lists none.

#include "CSerialPortManager.h"

class CDummySerialPortManager : public CSerialPortManager {
public:
    void FindPorts() override;
    static bool IsAvailable();
};
