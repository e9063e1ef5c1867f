#pragma once

// Wheel A or B of a Lambda 10 controller: ten positions, moved at one of eight speeds by one byte (bit 7 the
// wheel, bits 6-4 the speed, bits 3-0 the position - 1). Its position and speed change once the controller has
// answered; a failed move leaves them. Set up, it moves to position 1 without waiting, so that a controller switched
// off does not hold the program up.

#include "shared/devices/CFilterwheel.h"

class CSutterFilterwheel : public CFilterwheel {
public:
    enum : short { kPositions = 10, kMaxSpeed = 7, kDefaultSpeed = 2 };
    enum : SInt32 { kMoveTimeout = 600, kSpeedTimeout = 120, kSetUpID = 1 };

    explicit CSutterFilterwheel(short index);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    void SetFilterPosition(short position, long mode) override;
    short GetFilterPosition() override;
    // A new speed, sent at the current position; a failure leaves the speed as it was.
    virtual void SetFilterSpeed(short speed, long mode);
    virtual short GetFilterSpeed();

    void SetPrefixSetting(long setting) { itsPrefixSetting = setting; }
    long GetPrefixSetting() const { return itsPrefixSetting; }
    // The byte that moves this wheel to the position (0: stays at index 0) at the speed.
    UInt8 MoveByte(short position, short speed) const;

private:
    // Sends the move byte; the controller may answer with the position index alone.
    void SendMove(UInt8 byte, SInt32 timeout);

    UInt8 itsWheel;
    SInt16 itsPosition = 0;
    short itsSpeed = kDefaultSpeed;
    long itsPrefixSetting = 0;
};
