#pragma once

// The line settings as the session log shows them: "9600,8,N,1,no handshaking". A code outside its range adds
// nothing.

#include "foundation/CBetterString.h"
#include "shared/serial/CSerialPortConfig.h"

CBetterString SerialSettingsText(const CSerialPortConfig& config);
