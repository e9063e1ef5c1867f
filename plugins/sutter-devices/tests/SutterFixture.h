#pragma once

// The sutter-devices module on the Lambda 10 and DG-4 emulator: the Lambda 10's line by default, the DG-4's when a
// test asks for it.

#include "CSutterDG4Filterwheel.h"
#include "CSutterFilterwheel.h"
#include "CSutterModule.h"
#include "shared/serial/CSerialQueue.h"
#include "support/DeviceModuleHost.h"

namespace sutter_test {

inline const quorvex_test::DeviceModuleBundle kBundle { "sutter", QUORVEX_SUTTER_RESOURCES, 'STRD', 24300,
    "sutter_controller.py", "STRL", "Sutter Lambda 10", "9600 2 0 3 0", { OSType('SUpf') } };

class SutterTest : public quorvex_test::DeviceModuleHost<CSutterModule, kBundle> {
protected:
    // The DG-4's line gets the emulator, played as a DG-4.
    void StartDG4(std::vector<std::string> options = {})
    {
        line.signature = "STR4";
        line.name = "Sutter DG-4";
        options.push_back("--dg4");
        Start(options);
    }
    // The filter manager's invitation, and the devices' set-up moves done.
    void RegisterAll()
    {
        EXPECT_EQ(Send(12700), 0);
        for (CSerialDevice* device :
            { static_cast<CSerialDevice*>(module->GetWheel(0)), static_cast<CSerialDevice*>(module->GetDG4()) }) {
            CSerialQueue* queue = device ? device->GetQueue() : nullptr;
            if (queue)
                RunUntil([queue] { return queue->GetQueueSize() == 0 && !queue->GetQueueBusy(); });
        }
    }
    // The bytes the controller was sent, in hexadecimal, once it has stopped.
    Lines Bytes() { return Received(); }
};

} // namespace sutter_test
