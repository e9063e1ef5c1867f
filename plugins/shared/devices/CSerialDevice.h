#pragma once

// The base of every device object: the client side of the serial server. A device registers once under its
// signature, index and name and gets the command queue that owns its line; it then posts commands to it. The
// server owns the queue; the device forgets it when the server stops or the queue goes ('SSqw'). A device without
// a serial line never registers: only SendCommand fails then.

#include "foundation/CBetterString.h"
#include "foundation/CCollaborator.h"
#include "shared/serial/CSerialPortConfig.h"

class CSerialCommand;
class CSerialQueue;

// The request of the registration message: in on the sender's stack, the queue out.
struct TSerialServerDeviceInfo {
    UInt32 signature;
    SInt32 index;
    CBetterString name;
    CSerialPortConfig config;
    CSerialQueue* queue;
};

class CSerialDevice : public CCollaborator {
public:
    CSerialDevice();

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    // Derived devices send their start-up commands here.
    virtual void InitialiseSerialComms();
    virtual void FinishSerialComms();
    virtual bool SerialQueueBusy();
    virtual CSerialQueue* GetQueue();
    virtual bool CheckComms();
    virtual void GetFirmwareVersion(CBetterString& version);
    virtual void RegisterWithServer(UInt32 signature, CBetterString name, SInt32 index, CSerialPortConfig config);
    // Posts the command; waiting types return after it ran and raise its error. 12506 without a queue. An
    // auto-delete command belongs to the queue from here on, also when it is refused, and without a queue it is
    // deleted here.
    virtual void SendCommand(CSerialCommand* command);
    // Whether the device can be reached now, so that saved states offer it: one that asked for a serial line
    // while the line has a port and has not fallen silent; one that never asked (it needs none) always.
    virtual bool IsPresent();
    // Whether the user has given the device's line no port: a set-up that fails then is no failure to tell, since
    // nothing was asked of the device.
    bool HasNoPort() const;

protected:
    // Whether the queue holds more than 15 commands: idle polling waits until it has worked them off.
    bool QueueCrowded();

    CSerialQueue* itsQueue = nullptr;

private:
    bool itsWantsLine = false;

    // The queue the server answered with, heard from as its dependant; null: none.
    void TakeQueue(CSerialQueue* queue);
};
