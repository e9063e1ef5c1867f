#pragma once

// The focus drive of one Prior controller. Positions are tenths of a micrometre; the controller counts motor
// steps, whose size the module sets from its preferences. Moves wait for the controller to be idle first; the
// direction of travel may be reversed at the controller ("ZD,-1").

#include "shared/devices/CFocusDrive.h"

class CPriorFDrive : public CFocusDrive {
public:
    enum : SInt32 { kPositionID = 1, kPositionTimeout = 20 };
    enum : long { kMostVelocity = 2500, kBacklash = 100 };

    explicit CPriorFDrive(long controller);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    void MoveToZPos(long position, unsigned char async) override;
    void MoveByZPos(long distance, unsigned char async) override;
    void ResetZPos(unsigned char async) override;
    bool SupportsVelocity() override;
    void MoveWithVelocity(long velocity, unsigned char async) override;
    void UpdateZPosition(unsigned char async) override;
    bool SupportsServoModeControl() override;
    void SetServoMode(bool on) override;
    bool GetServoMode() override;
    void UpdateMotionStatus() override;

    virtual void SetMicronsPerStep(double micronsPerStep);
    virtual void SetBacklash(long steps);
    virtual void SetUnits(long units);
    void SetReverseFocusDirection(bool reverse);

    // Tenths of a micrometre to steps (truncated toward zero at each step).
    long StepsOf(long position) const;
    double GetMicronsPerStep() const { return itsMicronsPerStep; }

private:
    void Move(const CBetterString& text, unsigned char async);

    double itsMicronsPerStep = 0.1;
    long itsController;
    Boolean itsReverse = false;
    Boolean itsServoMode = true;
};
